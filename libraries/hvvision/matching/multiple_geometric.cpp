// Multiple geometric templates: copies of learned templates under labels, each searched with options
// of its own, their matches merged best first. Their file:
//
//   "RKMGT\0\0\0", u32 version 1, u32 description length and its bytes, u32 1 when learned, u32 count,
//   then per template: u32 label length and its bytes, the match options (i32 mode, i32 sub-pixel,
//   u32 n and n ranges of two f32, the scale and occlusion ranges, i32 matches, f32 least score, i32
//   use the learned curve options, nine i32 curve options, the advanced options as their fields in
//   order, f64 and i32 as they are declared), u32 length and the learned template's bytes.
//
// Numbers are little-endian; every count and length is checked against what the file holds.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/analysis/curve_extractor.h"
#include "libraries/hvvision/core/library.h"
#include "libraries/hvvision/files/codec.h"
#include "libraries/hvvision/handle/handles.h"
#include "libraries/hvvision/matching/geometric_template.h"
#include "libraries/hvvision/matching/matching_common.h"

namespace hv {
namespace {

constexpr char kSignature[8] = {'R', 'K', 'M', 'G', 'T', 0, 0, 0};
constexpr uint32_t kVersion = 1;
constexpr size_t kDescriptionBytes = 256;

// Owns its copy of the learned template, so an entry can be moved but not copied.
struct LabelledTemplate {
    std::string label;
    std::unique_ptr<GeometricTemplate> learned;
    GeometricSettings settings = DefaultGeometricSettings();
};

struct MultipleTemplates {
    std::vector<LabelledTemplate> templates;
    // Adding a template or setting options clears this, learning sets it again, and matching and
    // writing refuse to run without it.
    bool learned = false;  // learned since the last change
};

// Checks the kind of the block before the cast, since callers hand over a bare pointer. The const
// is cast away so that reading and changing functions can share this lookup; those that only read
// bind the result to a const reference.
MultipleTemplates& TemplatesOf(const void* block) {
    Require(block != nullptr && IsBlockOfKind(block, BlockKind::GeometricTemplates), kTavoErrorInvalidParameter);
    return *static_cast<MultipleTemplates*>(const_cast<void*>(block));
}

// Compares whole labels, case included, and returns the earliest added entry when several carry
// the same one. The reference points into the vector, so it must not be kept across an addition.
LabelledTemplate& Labelled(MultipleTemplates& all, const char* label) {
    Require(label != nullptr, kTavoErrorInvalidParameter);
    for (LabelledTemplate& t : all.templates)
        if (t.label == label) return t;
    Raise(kTavoErrorUnknownTemplateLabel);
}

// ---- The file ----

class Out {
  public:
    ByteWriter bytes;
    void I32(int32_t v) { bytes.U32(static_cast<uint32_t>(v)); }
    void F32(float v) { bytes.F32(v); }
    void F64(double v) { bytes.F64(v); }
    void Text(const std::string& text) {
        bytes.U32(static_cast<uint32_t>(text.size()));
        bytes.Append({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    }
};

class In {
  public:
    explicit In(std::span<const uint8_t> b) : bytes(b) {}
    ByteReader bytes;
    int32_t I32() { return static_cast<int32_t>(bytes.U32()); }
    float F32() { return TakeF32(bytes); }
    double F64() { return TakeF64(bytes); }
    std::string Text() {
        const auto text = bytes.Take(bytes.U32());
        return std::string(text.begin(), text.end());
    }
};

// The fields carry no tags, so their order and widths here are the format: ReadSettings must take
// them in exactly this sequence. A field added, dropped or moved in one function needs the same
// change in the other and a new kVersion.
void WriteSettings(Out& out, const GeometricSettings& s) {
    out.I32(s.mode), out.I32(s.subPixel ? 1 : 0);
    out.bytes.U32(static_cast<uint32_t>(s.angles.size()));
    for (const TavoRange& r : s.angles) out.F32(r.minimum), out.F32(r.maximum);
    out.F32(s.scale.minimum), out.F32(s.scale.maximum), out.F32(s.occlusion.minimum), out.F32(s.occlusion.maximum);
    out.I32(s.requested), out.F32(s.minimumScore), out.I32(s.useLearnCurveOptions ? 1 : 0);
    // The curve options are written as nine consecutive int32_t starting at extractionMode. The
    // declaration order of Priv_CurveOptions is therefore part of the file format.
    const int32_t* curve = &s.curveOptions.extractionMode;
    for (int k = 0; k < 9; ++k) out.I32(curve[k]);
    const Priv_MatchGeometricPatternAdvancedOptions& a = s.advanced;
    out.I32(a.minimumFeaturesUsed), out.I32(a.maximumFeaturesUsed), out.I32(a.subPixelIterations);
    out.F64(a.subPixelTolerance), out.I32(a.initialMatchListLength), out.I32(a.matchTemplateCurveScore);
    out.I32(a.correlationScore), out.F64(a.minimumMatchSeparationDistance), out.F64(a.minimumMatchSeparationAngle);
    out.F64(a.minimumMatchSeparationScale), out.F64(a.maximumMatchOverlap), out.I32(a.coarseResult);
    out.I32(a.smoothContours), out.I32(a.enableCalibrationSupport);
}

// The options read back, checked as options given by a caller are.
GeometricSettings ReadSettings(In& in) {
    // Rebuilds the structures that a caller would pass in, so that GeometricSettingsOf applies the
    // same checks to a file as to a call.
    Priv_MatchGeometricPatternOptions o{};
    Priv_CurveOptions curve{};
    Priv_MatchGeometricPatternAdvancedOptions a{};
    o.matchMode = in.I32(), o.subPixelAccuracy = in.I32();
    const uint32_t ranges = in.bytes.U32();
    // A range takes two floats, 8 bytes, so 80 bytes can hold at most 10 of them. This turns down
    // an absurd count before the loop starts to grow the vector.
    Require(ranges <= in.bytes.Size() / 8, kTavoErrorFileCorrupt);
    std::vector<TavoRange> angles;
    for (uint32_t k = 0; k < ranges; ++k) {
        const float low = in.F32(), high = in.F32();
        angles.push_back({low, high});
    }
    o.scaleRange.minimum = in.F32(), o.scaleRange.maximum = in.F32();
    o.occlusionRange.minimum = in.F32(), o.occlusionRange.maximum = in.F32();
    o.numMatchesRequested = in.I32(), o.minimumMatchScore = in.F32(), o.useLearnCurveOptions = in.I32();
    int32_t* fields = &curve.extractionMode;
    for (int k = 0; k < 9; ++k) fields[k] = in.I32();
    a.minimumFeaturesUsed = in.I32(), a.maximumFeaturesUsed = in.I32(), a.subPixelIterations = in.I32();
    a.subPixelTolerance = in.F64(), a.initialMatchListLength = in.I32(), a.matchTemplateCurveScore = in.I32();
    a.correlationScore = in.I32(), a.minimumMatchSeparationDistance = in.F64();
    a.minimumMatchSeparationAngle = in.F64(), a.minimumMatchSeparationScale = in.F64();
    a.maximumMatchOverlap = in.F64(), a.coarseResult = in.I32(), a.smoothContours = in.I32();
    a.enableCalibrationSupport = in.I32();
    // The options only borrow curve, a and the range array below. These locals must outlive the
    // call to GeometricSettingsOf, whose result holds its settings by value.
    o.curveOptions = &curve, o.advanced = &a;
    // Wraps the vector's own storage without copying, so angles must not change while the handle
    // is in use. No ranges are passed as a null pointer, which stands for every angle.
    TavoHandle rangeArray{angles.empty() ? nullptr : angles.data(), static_cast<int32_t>(angles.size()),
                          static_cast<int32_t>(sizeof(TavoRange)),
                          static_cast<int32_t>(angles.size() * sizeof(TavoRange)), 0};
    o.angleRanges = angles.empty() ? nullptr : &rangeArray;
    // Options that a call would reject with a parameter error mean a damaged file here, so
    // whatever failure the check raises is reported as corruption.
    try {
        GeometricSettings s = GeometricSettingsOf(&o);
        // Keeps the ranges exactly as the file gave them, so that writing the settings again
        // yields the same ranges.
        s.angles = angles;
        for (const TavoRange& r : s.angles) Require(r.minimum <= r.maximum, kTavoErrorFileCorrupt);
        return s;
    } catch (const Failure&) {
        Raise(kTavoErrorFileCorrupt);
    }
}

// Each entry's learned template is dereferenced without a test. Entries get theirs when they are
// added or read, and learning verifies it again.
std::vector<uint8_t> WriteFile(const MultipleTemplates& all, const char* description) {
    Out out;
    out.bytes.Append({reinterpret_cast<const uint8_t*>(kSignature), sizeof kSignature});
    out.bytes.U32(kVersion);
    std::string text = description != nullptr ? description : "";
    // Cuts to 255 bytes, so that the text and its terminating zero fit in 256; ReadFile rejects
    // anything longer. A description of 300 bytes loses its last 45.
    if (text.size() >= kDescriptionBytes) text.resize(kDescriptionBytes - 1);
    out.Text(text);
    out.bytes.U32(all.learned ? 1 : 0);
    out.bytes.U32(static_cast<uint32_t>(all.templates.size()));
    for (const LabelledTemplate& t : all.templates) {
        out.Text(t.label);
        WriteSettings(out, t.settings);
        const std::vector<uint8_t> learned = WriteGeometricTemplate(*t.learned);
        out.bytes.U32(static_cast<uint32_t>(learned.size()));
        out.bytes.Append(learned);
    }
    return std::move(out.bytes.Bytes());
}

std::unique_ptr<MultipleTemplates> ReadFile(std::span<const uint8_t> bytes, std::string& description) {
    In in(bytes);
    const auto signature = in.bytes.Take(sizeof kSignature);
    Require(std::memcmp(signature.data(), kSignature, sizeof kSignature) == 0, kTavoErrorFileCorrupt);
    const uint32_t version = in.bytes.U32();
    // Version 0 was never valid and counts as corrupt, while 2 or more is reported as newer than
    // this code can read.
    Require(version >= 1, kTavoErrorFileCorrupt);
    Require(version <= kVersion, kTavoErrorCustomDataNewer);
    description = in.Text();
    Require(description.size() < kDescriptionBytes, kTavoErrorFileCorrupt);
    auto all = std::make_unique<MultipleTemplates>();
    const uint32_t learned = in.bytes.U32();
    Require(learned <= 1, kTavoErrorFileCorrupt);
    all->learned = learned == 1;
    const uint32_t count = in.bytes.U32();
    // An entry takes more than 16 bytes even with an empty label, so this rough bound rejects
    // impossible counts early: 160 bytes allow no more than 10.
    Require(count <= bytes.size() / 16, kTavoErrorFileCorrupt);
    for (uint32_t k = 0; k < count; ++k) {
        LabelledTemplate t;
        t.label = in.Text();
        // Labels are looked up by C strings, which end at the first zero, so a label with a zero
        // inside could never be found.
        Require(t.label.find('\0') == std::string::npos, kTavoErrorFileCorrupt);
        t.settings = ReadSettings(in);
        // The length prefix confines the template's reader to its own bytes, and the next entry
        // starts right after them.
        t.learned = ReadGeometricTemplate(in.bytes.Take(in.bytes.U32()));
        all->templates.push_back(std::move(t));
    }
    // Bytes left over after the last entry mean that the counts and the contents disagree.
    Require(in.bytes.Position() == in.bytes.Size(), kTavoErrorFileCorrupt);
    return all;
}

}  // namespace
}  // namespace hv

using namespace hv;

extern "C" {

// The new set is empty and not learned: templates must be added and then learned before it can be
// matched or written.
void* HV_CALL tavoPrivCreateMultipleGeometricTemplate(void) {
    return Guarded<void*>(nullptr, [] { return NewBlock<MultipleTemplates>(BlockKind::GeometricTemplates); });
}

int32_t HV_CALL tavoPrivAddGeometricTemplate(void* templates, const TavoImage* image, const char* label) {
    return Guarded(0, [&] {
        MultipleTemplates& all = TemplatesOf(templates);
        const TavoImage& source = ImageArgument(image);
        Require(label != nullptr, kTavoErrorInvalidParameter);
        const auto* learned =
            static_cast<const GeometricTemplate*>(source.visionInfo.Find(kTavoVisionInfoGeometricTemplate));
        Require(learned != nullptr, kTavoErrorNoGeometricTemplate);
        LabelledTemplate t;
        t.label = label;
        // Takes a deep copy, pixels and mask included, so the set does not depend on the image
        // afterwards. The downcast holds because GeometricTemplate's Clone makes a
        // GeometricTemplate.
        t.learned.reset(static_cast<GeometricTemplate*>(learned->Clone().release()));
        all.templates.push_back(std::move(t));
        all.learned = false;
        return 1;
    });
}

int32_t HV_CALL tavoPrivSetGeometricTemplateMatchOptions(void* templates, const char* label,
                                                         const Priv_MatchGeometricPatternOptions* options) {
    return Guarded(0, [&] {
        MultipleTemplates& all = TemplatesOf(templates);
        // The options are converted before the label is looked up, so a failure in either step
        // leaves the set and its learned flag as they were.
        const GeometricSettings settings = GeometricSettingsOf(options);
        Labelled(all, label).settings = settings;
        all.learned = false;
        return 1;
    });
}

int32_t HV_CALL tavoPrivLearnMultipleGeometricPatterns(void* templates) {
    return Guarded(0, [&] {
        MultipleTemplates& all = TemplatesOf(templates);
        Require(!all.templates.empty(), kTavoErrorTemplateNotWritable);
        // each template must be searchable with its own options: its curve options among them
        for (const LabelledTemplate& t : all.templates) {
            // Twelve edge points are the least that a template may have to be searched.
            Require(t.learned && t.learned->points.size() >= 12, kTavoErrorNoGeometricTemplate);
            // The result is dropped because the call serves only to check the options. Templates
            // that use the curve options from learning skip it, as their own are not used.
            if (!t.settings.useLearnCurveOptions) ExtractorOptionsOf(t.settings.curveOptions);
        }
        // Reached only when every template has passed; a failure above leaves the flag unchanged.
        all.learned = true;
        return 1;
    });
}

int32_t HV_CALL tavoPrivCheckMultipleGeometricTemplate(const void* templates, int32_t* writable) {
    return Guarded(0, [&] {
        // Gives 1 under the same condition that tavoWriteMultipleGeometricPatternFile demands.
        const MultipleTemplates& all = TemplatesOf(templates);
        Require(writable != nullptr, kTavoErrorInvalidParameter);
        *writable = all.learned && !all.templates.empty() ? 1 : 0;
        return 1;
    });
}

int32_t HV_CALL tavoPrivMatchMultipleGeometricPatterns(const TavoImage* image, const void* templates,
                                                       const TavoROI* roi, TavoHandle* report) {
    return Guarded(0, [&] {
        const TavoImage& source = ImageArgument(image);
        const MultipleTemplates& all = TemplatesOf(templates);
        Require(report != nullptr, kTavoErrorInvalidParameter);
        CheckHandle(*report);
        Require(all.learned, kTavoErrorTemplateNotWritable);
        // The mask depends on the image and region alone, so it is built once for all templates.
        const cv::Mat mask = RoiMaskOf(source, roi);
        std::vector<GeometricMatch> matches;
        for (const LabelledTemplate& t : all.templates) {
            std::vector<GeometricMatch> found = FindGeometricMatches(source, mask, *t.learned, t.settings);
            // The search knows nothing of labels, so each match gets its own here, before the
            // lists are merged and their origin is lost.
            for (GeometricMatch& m : found) m.label = t.label;
            matches.insert(matches.end(), found.begin(), found.end());
        }
        // Stable, so equal scores keep the order in which templates were added: A with 900 and 700
        // and B with 900 give A 900, B 900, A 700.
        std::stable_sort(matches.begin(), matches.end(),
                         [](const GeometricMatch& a, const GeometricMatch& b) { return a.score > b.score; });
        WriteGeometricMatches(*report, source, matches);
        return 1;
    });
}

void* HV_CALL tavoReadMultipleGeometricPatternFile(const char* path, char* description) {
    return Guarded<void*>(nullptr, [&]() -> void* {
        Require(path != nullptr, kTavoErrorNullString);
        std::string text;
        std::unique_ptr<MultipleTemplates> read = ReadFile(ReadWholeFile(path), text);
        // The contents are moved into the block, so the templates are not copied again.
        MultipleTemplates* made = NewBlock<MultipleTemplates>(BlockKind::GeometricTemplates, std::move(*read));
        // Copies the terminating zero too, up to 256 bytes in all, which the caller's buffer must
        // hold. It comes last, so a failed read leaves that buffer untouched.
        if (description != nullptr) std::memcpy(description, text.c_str(), text.size() + 1);
        return made;
    });
}

int32_t HV_CALL tavoWriteMultipleGeometricPatternFile(const void* templates, const char* path,
                                                      const char* description) {
    return Guarded(0, [&] {
        const MultipleTemplates& all = TemplatesOf(templates);
        Require(path != nullptr, kTavoErrorNullString);
        Require(all.learned && !all.templates.empty(), kTavoErrorTemplateNotWritable);
        // The bytes are complete in memory before the file is touched, so a failure while building
        // them leaves an existing file alone.
        WriteWholeFile(path, WriteFile(all, description));
        return 1;
    });
}

}  // extern "C"
