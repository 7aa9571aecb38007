// Particle reports, measurements, coefficients, selection and filters, over the one labelling and the
// measurements of particle_measures.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/analysis/particle_measures.h"
#include "libraries/hvvision/core/library.h"
#include "libraries/hvvision/handle/handles.h"
#include "libraries/hvvision/processing/processing.h"
#include "libraries/hvvision/region/contour.h"

namespace hv {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The null test has to come first, because CheckHandle is given a dereferenced handle. The entry
// points pass their report and result handles through here before writing to them.
TavoHandle& ReportArgument(TavoHandle* handle) {
    Require(handle != nullptr, kTavoErrorInvalidParameter);
    CheckHandle(*handle);
    return *handle;
}

// The cast checks nothing. A caller has to compare elementSize with sizeof(Record) before it reads
// an element, as compact does further down.
template <class Record>
Record* Records(TavoHandle& handle) {
    return static_cast<Record*>(handle.data);
}

// Replaces the handle's whole content. Record must be trivially copyable, since the bytes are
// copied raw.
template <class Record>
void Fill(TavoHandle& handle, const std::vector<Record>& records) {
    // Resize before reading handle.data, since the resize may move the block.
    ResizeHandle(handle, sizeof(Record), static_cast<int32_t>(records.size()));
    // With no records the copy is skipped, so neither pointer has to be valid.
    if (!records.empty()) std::memcpy(handle.data, records.data(), records.size() * sizeof(Record));
}

// The full records of every particle.
std::vector<Priv_ComplexParticleReport> ComplexRecords(const TavoImage& image, const Particles& particles) {
    // Left at its defaults, pixels is a 1 x 1 scale without calibration, so what it measures stays
    // in pixel units.
    const PixelScale pixels, calibrated = ScaleOf(image, true);
    // Without a calibration both scales give the same numbers, so the pixel geometry serves for
    // both halves of the record and each particle is measured once instead of twice.
    const bool same = calibrated.calibration == nullptr;
    std::vector<Priv_ComplexParticleReport> records;
    records.reserve(particles.basics.size());
    for (size_t i = 0; i < particles.basics.size(); ++i) {
        const ParticleGeometry p = Measure(particles, static_cast<int>(i), pixels);
        records.push_back(ComplexRecordOf(p, same ? p : Measure(particles, static_cast<int>(i), calibrated)));
    }
    return records;
}

// Takes the direction of the principal axis from the central second moments. The area must not be
// zero. For the two pixels (0,0) and (1,1), m20 = m02 = m11 = 0.25, so theta is 45 degrees towards
// +y, and the result is 135 once the sign is turned and 180 added. A single pixel has no direction
// and gives 0.
double Orientation(const ParticleBasics& b) {
    const double n = static_cast<double>(b.area), cx = b.sumX / n, cy = b.sumY / n;
    const double m20 = b.sumXX / n - cx * cx, m02 = b.sumYY / n - cy * cy, m11 = b.sumXY / n - cx * cy;
    const double theta = 0.5 * std::atan2(2 * m11, m20 - m02);  // from +x towards +y (down)
    // The sign turns because image rows grow downwards while the reported angle grows upwards. The
    // folding below brings it to 0 up to but not including 180. Its order matters: a tiny negative
    // angle plus 180 can round to exactly 180, which the second loop takes back to 0.
    double angle = -theta * 180 / kPi;
    while (angle < 0) angle += 180;
    while (angle >= 180) angle -= 180;
    return angle;
}

// Both ends belong to the range. A range whose minimum exceeds its maximum holds nothing, and a
// NaN value is in no range.
bool InRange(double value, const TavoRange& range) { return value >= range.minimum && value <= range.maximum; }

// Writes the kept particles as 1 in the source's type.
void WriteKept(TavoImage& destination, const TavoImage& source, const cv::Mat& kept) {
    // Type and size are read before Prepare because destination and source may be the same image.
    // For the same reason kept has to be a matrix of its own, finished before this call.
    const int type = source.type;
    const int width = source.width, height = source.height;
    Prepare(destination, type, width, height);
    if (width == 0 || height == 0) return;
    cv::Mat out = destination.View();
    // The view already has the size and type asked for, so convertTo writes into the image's own
    // pixels and does not allocate a new matrix.
    kept.convertTo(out, out.type());
}

// The particles that match every criterion, as in the filters: each criterion holds when its value is
// in its range (outside it when it excludes).
template <class Criterion, class Value>
std::vector<uint8_t> Matches(const Particles& particles, const TavoHandle& criteria, Value&& value) {
    const auto* list = static_cast<const Criterion*>(criteria.data);
    // Every particle starts as a match, so an empty criteria list matches them all.
    std::vector<uint8_t> match(particles.basics.size(), 1);
    for (size_t i = 0; i < particles.basics.size(); ++i) {
        // Stops at the first criterion that fails, so value is called only while the particle
        // still matches.
        for (int32_t c = 0; c < criteria.count && match[i]; ++c) {
            const bool inside = InRange(value(i, list[c]), list[c].range);
            // With the range 10 to 20, a value of 15 matches a plain criterion and fails an
            // excluding one; 25 does the opposite.
            match[i] = inside != (list[c].exclude != 0);
        }
    }
    return match;
}

// Filters with measurement criteria; the number of particles kept.
int32_t FilterByMeasurements(TavoImage& destination, const TavoImage& source, const TavoHandle& criteria,
                             int32_t removeMatches, int32_t connectivity8, bool rejectBorders) {
    // The element size matters only when there are elements to read, so an empty handle of another
    // element size is accepted.
    Require(criteria.count == 0 || criteria.elementSize == sizeof(Priv_ParticleFilter2Data),
            kTavoErrorInvalidParameter);
    const auto* list = static_cast<const Priv_ParticleFilter2Data*>(criteria.data);
    // Checked before any labelling or writing, so an unknown measurement leaves the destination as
    // it was.
    for (int32_t c = 0; c < criteria.count; ++c) Require(IsMeasurement(list[c].parameter), kTavoErrorInvalidParameter);
    // Only Measure needs the runs, and it is reached only through a criterion. The border test
    // manages with the bounds in basics.
    const Particles particles = FindParticles(source, connectivity8, criteria.count > 0);
    const PixelScale pixels, calibrated = ScaleOf(source, true);
    // Index 0 holds pixel geometry, index 1 calibrated geometry. Each is filled for all particles
    // when a criterion first asks for it, so any later index i is valid and a unit that no
    // criterion uses costs nothing.
    std::vector<ParticleGeometry> geometry[2];
    auto measure = [&](size_t i, const Priv_ParticleFilter2Data& c) {
        auto& cache = geometry[c.calibrated ? 1 : 0];
        if (cache.empty()) {
            for (size_t k = 0; k < particles.basics.size(); ++k)
                cache.push_back(Measure(particles, static_cast<int>(k), c.calibrated ? calibrated : pixels));
        }
        return MeasurementOf(cache[i], c.parameter);
    };
    std::vector<uint8_t> keep = Matches<Priv_ParticleFilter2Data>(particles, criteria, measure);
    int32_t kept = 0;
    for (size_t i = 0; i < keep.size(); ++i) {
        // The flags stay 0 or 1, which lets the sum below count the kept particles. With no
        // criteria everything matches, so removeMatches then removes every particle.
        keep[i] = removeMatches ? !keep[i] : keep[i];
        // Comes after the inversion, so that removeMatches cannot bring a border particle back.
        if (rejectBorders && particles.basics[i].TouchesEdge(particles.width, particles.height)) keep[i] = 0;
        kept += keep[i];
    }
    WriteKept(destination, source, KeepParticles(particles, keep));
    return kept;
}

}  // namespace
}  // namespace hv

using namespace hv;

int32_t HV_CALL tavoPrivParticle(const TavoImage* image, int32_t connectivity8, TavoHandle* report) {
    return Guarded(0, [&] {
        const TavoImage& source = ImageArgument(image);
        TavoHandle& out = ReportArgument(report);
        const Particles particles = FindParticles(source, connectivity8, true);
        // The records are complete before the report is resized, so a failure while measuring
        // leaves its old content in place.
        Fill(out, ComplexRecords(source, particles));
        return 1;
    });
}

int32_t HV_CALL tavoPrivParticleReport(const TavoImage* image, int32_t connectivity8, int32_t calibrated,
                                       TavoHandle* report) {
    return Guarded(0, [&] {
        const TavoImage& source = ImageArgument(image);
        TavoHandle& out = ReportArgument(report);
        const PixelScale s = ScaleOf(source, calibrated != 0);
        // Without a calibration the basics give every field, so the runs are kept only when
        // Measure will be called.
        const Particles particles = FindParticles(source, connectivity8, s.calibration != nullptr);
        std::vector<Priv_ParticleReport> records(particles.basics.size());
        for (size_t i = 0; i < records.size(); ++i) {
            const ParticleBasics& b = particles.basics[i];
            Priv_ParticleReport& r = records[i];
            // A 3 x 3 ring has 1 + 2 + 1 = 4 runs and 2 + 2 = 4 touching pairs, so 4 - 4 + 1 = 1
            // hole.
            r.numberOfHoles = b.Holes();
            // Taken from pixel moments even in a calibrated report, so the pixel size does not
            // change the angle.
            r.orientation = static_cast<float>(Orientation(b));
            if (s.calibration) {
                // Real-world places and area, as every calibrated measurement.
                const ParticleGeometry g = Measure(particles, static_cast<int>(i), s);
                r.area = static_cast<float>(g.area);
                r.boundingRect = {static_cast<float>(g.left), static_cast<float>(g.top), static_cast<float>(g.width),
                                  static_cast<float>(g.height)};
                r.centerOfMass = {static_cast<float>(g.centreX), static_cast<float>(g.centreY)};
                continue;
            }
            r.area = static_cast<float>(static_cast<double>(b.area) * s.x * s.y);
            // The bounds are inclusive, hence the + 1: columns 3 to 5 at 0.5 per pixel give left
            // 1.5 and width 1.5.
            r.boundingRect = {static_cast<float>(b.left * s.x), static_cast<float>(b.top * s.y),
                              static_cast<float>((b.right - b.left + 1) * s.x),
                              static_cast<float>((b.bottom - b.top + 1) * s.y)};
            r.centerOfMass = {static_cast<float>(b.sumX / b.area * s.x), static_cast<float>(b.sumY / b.area * s.y)};
        }
        Fill(out, records);
        return 1;
    });
}

int32_t HV_CALL tavoPrivBasicParticle(const TavoImage* image, int32_t connectivity8, TavoHandle* report) {
    return Guarded(0, [&] {
        const TavoImage& source = ImageArgument(image);
        TavoHandle& out = ReportArgument(report);
        const PixelScale s = ScaleOf(source, true);
        const Particles particles = FindParticles(source, connectivity8, s.calibration != nullptr);
        std::vector<Priv_BasicParticleReport> records(particles.basics.size());
        for (size_t i = 0; i < records.size(); ++i) {
            const ParticleBasics& b = particles.basics[i];
            records[i].area = static_cast<int32_t>(b.area);
            // Only surface is in calibrated units; area and boundingRect of the same record stay
            // in pixels.
            records[i].surface = static_cast<float>(s.calibration ? RealArea(particles.runs[i], s)
                                                                  : static_cast<double>(b.area) * s.x * s.y);
            records[i].boundingRect = {static_cast<float>(b.left), static_cast<float>(b.top),
                                       static_cast<float>(b.right - b.left + 1),
                                       static_cast<float>(b.bottom - b.top + 1)};
        }
        Fill(out, records);
        return 1;
    });
}

int32_t HV_CALL tavoPrivParticleMeasurement(const TavoImage* image, int32_t measurement, int32_t connectivity8,
                                            int32_t calibrated, TavoHandle* results) {
    return Guarded(0, [&] {
        const TavoImage& source = ImageArgument(image);
        TavoHandle& out = ReportArgument(results);
        Require(IsMeasurement(measurement), kTavoErrorInvalidParameter);
        const Particles particles = FindParticles(source, connectivity8, true);
        const PixelScale s = ScaleOf(source, calibrated != 0);
        std::vector<double> values;
        values.reserve(particles.basics.size());
        for (size_t i = 0; i < particles.basics.size(); ++i)
            values.push_back(MeasurementOf(Measure(particles, static_cast<int>(i), s), measurement));
        Fill(out, values);
        return 1;
    });
}

// The image contributes only its size, which ParameterOf needs for the scanned area; its pixels
// are not read.
int32_t HV_CALL tavoPrivCalculateCoefficients(const TavoImage* image, int32_t parameter, const TavoHandle* report,
                                              TavoHandle* results) {
    return Guarded(0, [&] {
        const TavoImage& source = ImageArgument(image);
        Require(report != nullptr && parameter >= 0 && parameter <= 49, kTavoErrorInvalidParameter);
        CheckHandle(*report);
        TavoHandle& out = ReportArgument(results);
        Require(report->count == 0 || report->elementSize == sizeof(Priv_ComplexParticleReport),
                kTavoErrorInvalidParameter);
        std::vector<float> values;
        const auto* records = static_cast<const Priv_ComplexParticleReport*>(report->data);
        for (int32_t i = 0; i < report->count; ++i)
            values.push_back(static_cast<float>(ParameterOf(records[i], parameter, source.width, source.height)));
        // All values are computed before results is resized, so the records are no longer needed
        // even if both arguments name one handle.
        Fill(out, values);
        return 1;
    });
}

int32_t HV_CALL tavoPrivParticleDiscrimination(const TavoImage* image, TavoHandle* basic, TavoHandle* full,
                                               int32_t rejectBorder, const TavoHandle* criteria) {
    return Guarded(0, [&] {
        const TavoImage& source = ImageArgument(image);
        // Exactly one of the two reports must be given; both or neither is an error.
        Require((basic == nullptr) != (full == nullptr) && criteria != nullptr, kTavoErrorInvalidParameter);
        CheckHandle(*criteria);
        Require(criteria->count == 0 || criteria->elementSize == sizeof(Priv_ParticleSelectionDataItem),
                kTavoErrorInvalidParameter);
        // Rejecting border particles needs the size of the image the report was made from.
        Require(!rejectBorder || (source.width > 0 && source.height > 0), kTavoErrorInvalidParameter);
        const auto* list = static_cast<const Priv_ParticleSelectionDataItem*>(criteria->data);
        const double w = source.width, h = source.height;
        // In an image 100 wide, a rectangle with left 97 and width 3 ends at 100 and touches; with
        // left 96 it ends at 99 and does not.
        auto touches = [&](const TavoRectangle& r) {
            return r.left <= 0 || r.top <= 0 || r.left + r.width >= w || r.top + r.height >= h;
        };
        // Filters the records in place and keeps their order. kept never passes i, so a write
        // cannot overwrite a record still to be read.
        auto compact = [&](TavoHandle& handle, auto* records, auto value) {
            using Record = std::remove_pointer_t<decltype(records)>;
            Require(handle.count == 0 || handle.elementSize == sizeof(Record), kTavoErrorInvalidParameter);
            int32_t kept = 0;
            for (int32_t i = 0; i < handle.count; ++i) {
                bool keep = !(rejectBorder && touches(records[i].boundingRect));
                for (int32_t c = 0; c < criteria->count && keep; ++c)
                    keep = InRange(value(records[i], list[c].parameter), list[c].range);
                if (keep) records[kept++] = records[i];
            }
            // Shrinks only after the loop, since records points into the handle's block and may
            // not survive the resize.
            ResizeHandle(handle, sizeof(Record), kept);
        };
        if (full) {
            TavoHandle& h0 = ReportArgument(full);
            compact(h0, Records<Priv_ComplexParticleReport>(h0),
                    [&](const Priv_ComplexParticleReport& r, int32_t p) { return ParameterOf(r, p, w, h); });
        } else {
            TavoHandle& h0 = ReportArgument(basic);
            compact(h0, Records<Priv_BasicParticleReport>(h0),
                    [&](const Priv_BasicParticleReport& r, int32_t p) { return BasicParameterOf(r, p, w, h); });
        }
        return 1;
    });
}

float* HV_CALL tavoPrivParticleCoefficients(const TavoImage* image, const Priv_ComplexParticleReport* particle,
                                            const int32_t* codes, int32_t count) {
    return Guarded(static_cast<float*>(nullptr), [&] {
        const TavoImage& source = ImageArgument(image);
        Require(particle != nullptr && count >= 0 && (codes != nullptr || count == 0), kTavoErrorInvalidParameter);
        std::vector<float> values;
        for (int32_t i = 0; i < count; ++i) {
            Require(codes[i] >= 0 && codes[i] <= 49, kTavoErrorInvalidParameter);
            values.push_back(static_cast<float>(ParameterOf(*particle, codes[i], source.width, source.height)));
        }
        // Allocated only after every code has passed its check, so a bad code leaves no block
        // behind. The block goes to the caller.
        auto* block = static_cast<float*>(AllocateMemoryBlock(values.size() * sizeof(float)));
        std::copy(values.begin(), values.end(), block);
        return block;
    });
}

int32_t HV_CALL tavoPrivParticleFilter(TavoImage* destination, const TavoImage* source, const TavoHandle* criteria,
                                       int32_t removeMatches, int32_t connectivity8) {
    return Guarded(0, [&] {
        TavoImage& to = ImageArgument(destination);
        const TavoImage& from = ImageArgument(source);
        Require(criteria != nullptr, kTavoErrorInvalidParameter);
        CheckHandle(*criteria);
        Require(criteria->count == 0 || criteria->elementSize == sizeof(Priv_ParticleFilterData),
                kTavoErrorInvalidParameter);
        const auto* list = static_cast<const Priv_ParticleFilterData*>(criteria->data);
        for (int32_t c = 0; c < criteria->count; ++c)
            Require(list[c].parameter >= 0 && list[c].parameter <= 49, kTavoErrorInvalidParameter);
        const Particles particles = FindParticles(from, connectivity8, true);
        // Without criteria the records stay empty, which is fine because Matches then never calls
        // the lambda that indexes them.
        const std::vector<Priv_ComplexParticleReport> records =
            criteria->count > 0 ? ComplexRecords(from, particles) : std::vector<Priv_ComplexParticleReport>();
        std::vector<uint8_t> keep =
            Matches<Priv_ParticleFilterData>(particles, *criteria, [&](size_t i, const Priv_ParticleFilterData& c) {
                return ParameterOf(records[i], c.parameter, from.width, from.height);
            });
        for (auto& k : keep) k = removeMatches ? !k : k;
        WriteKept(to, from, KeepParticles(particles, keep));
        return 1;
    });
}

int32_t HV_CALL tavoPrivParticleFilter2(TavoImage* destination, const TavoImage* source, const TavoHandle* criteria,
                                        int32_t removeMatches, int32_t* count, int32_t connectivity8) {
    return Guarded(0, [&] {
        TavoImage& to = ImageArgument(destination);
        const TavoImage& from = ImageArgument(source);
        Require(criteria != nullptr, kTavoErrorInvalidParameter);
        CheckHandle(*criteria);
        const int32_t kept = FilterByMeasurements(to, from, *criteria, removeMatches, connectivity8, false);
        // The count is optional and is written only once the filter has succeeded.
        if (count) *count = kept;
        return 1;
    });
}

int32_t HV_CALL tavoPrivParticleFilter3(TavoImage* destination, const TavoImage* source, const TavoHandle* criteria,
                                        int32_t removeMatches, int32_t* count, int32_t connectivity8,
                                        int32_t rejectBorders, const TavoROI* roi) {
    return Guarded(0, [&] {
        TavoImage& to = ImageArgument(destination);
        const TavoImage& from = ImageArgument(source);
        Require(criteria != nullptr, kTavoErrorInvalidParameter);
        CheckHandle(*criteria);
        RequireType(from, {kTavoImageU8, kTavoImageI16, kTavoImageU16});
        // Outside the ROI the source counts as background.
        TavoImage inside;
        // The filter takes its scale from this copy, so the copy must carry over any calibration
        // that the source has.
        CopyImage(inside, from);
        if (from.width > 0 && from.height > 0) {
            inside.View().setTo(0);
            cv::Mat region = cv::Mat::zeros(from.height, from.width, CV_8U);
            if (roi) {
                // Contours are drawn in list order, external ones as 1 and the others as 0, so an
                // inner contour has to follow the one it cuts into. An ROI without contours leaves
                // the mask empty and no particle is found.
                for (const TavoContour* contour : ROIArgument(roi).contours)
                    DrawContour(region, *contour, contour->external != 0 ? 1 : 0);
            } else {
                region.setTo(1);
            }
            // A particle that crosses the ROI's outline is cut there, and only the part inside is
            // labelled and measured.
            from.View().copyTo(inside.View(), region);
        }
        // Border rejection still tests the edges of the whole image, not the outline of the ROI.
        const int32_t kept =
            FilterByMeasurements(to, inside, *criteria, removeMatches, connectivity8, rejectBorders != 0);
        if (count) *count = kept;
        return 1;
    });
}
