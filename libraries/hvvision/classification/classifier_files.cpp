// Classifier files: a signature, the kind and engine of the session, its options, a description and
// the samples with their names, vectors and (unless left out) thumbnails. Numbers are little-endian.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "text/utf8_text.h"
#include "hvvision/hvvision.h"
#include "libraries/hvvision/classification/classifier.h"
#include "libraries/hvvision/core/library.h"

namespace hv {
namespace {

// Saves a classifier session to a binary file and loads it back. Write puts the fields out through
// Writer; Read takes them through Reader in the same order into a Contents, and TakeSamples and
// TakeProperties move the wanted parts into a session. The format has no field tags, so a change
// to Write needs the matching change in Read. The file is parsed completely and its kind compared
// before a session is created or changed, so a damaged file leaves the caller's session as it was.
constexpr char kSignature[8] = {'R', 'K', 'C', 'L', 'S', 'F', '1', '\0'};
// Upper bounds for sizes read from a file, tested before memory is requested: 1,048,576 bytes of
// text and 16,777,216 samples or features.
constexpr uint32_t kMaxText = 1u << 20;
constexpr uint32_t kMaxLength = 1u << 24;

// Owns the handle and closes it when the scope ends, after errors too. A copy would close it
// twice, so pass `handle` on instead.
struct File {
    std::FILE* handle;
    explicit File(std::FILE* f) : handle(f) {}
    ~File() {
        if (handle) std::fclose(handle);
    }
};

class Writer {
  public:
    explicit Writer(std::FILE* f) : m_file(f) {}
    void Bytes(const void* data, size_t size) {
        if (size && std::fwrite(data, 1, size, m_file) != size) Raise(kTavoErrorFileWrite);
    }
    // Shifts give the low byte first on any host: 0x01020304 is written as 04 03 02 01.
    void U32(uint32_t value) {
        const uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
        Bytes(b, 4);
    }
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    void F64(double value) {
        uint64_t bits;
        std::memcpy(&bits, &value, 8);
        U32(static_cast<uint32_t>(bits));
        U32(static_cast<uint32_t>(bits >> 32));
    }
    // Takes eight bytes like a double; a float survives the round trip because double represents
    // it exactly.
    void F32(float value) { F64(value); }
    void Text(const std::string& text) {
        U32(static_cast<uint32_t>(text.size()));
        Bytes(text.data(), text.size());
    }

  private:
    std::FILE* m_file;
};

// Every short or impossible field is a damaged file.
class Reader {
  public:
    explicit Reader(std::FILE* f) : m_file(f) {}
    void Bytes(void* data, size_t size) {
        if (size && std::fread(data, 1, size, m_file) != size) Raise(kTavoErrorFileCorrupt);
    }
    uint32_t U32() {
        uint8_t b[4];
        Bytes(b, 4);
        // The top byte is cast first, because shifting it as an int could run into the sign bit.
        return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    uint32_t Count(uint32_t limit) {
        const uint32_t n = U32();
        Require(n <= limit, kTavoErrorFileCorrupt);
        return n;
    }
    double F64() {
        // The low half comes first, as written. Two declarators fix the order of the reads; within
        // one expression it would be unspecified.
        const uint64_t low = U32(), high = U32();
        const uint64_t bits = low | (high << 32);
        double value;
        std::memcpy(&value, &bits, 8);
        return value;
    }
    float F32() { return static_cast<float>(F64()); }
    std::string Text() {
        std::string text(Count(kMaxText), '\0');
        Bytes(text.data(), text.size());
        return text;
    }

  private:
    std::FILE* m_file;
};

struct Contents {
    int32_t type = 0;
    int32_t trained = 0;
    Priv_NearestNeighborOptions engine{};
    Priv_ParticlePreprocessingOptions preprocessing{};
    Priv_ParticleOptions particle{};
    std::string description;
    std::vector<ClassifierSample> samples;
};

void WriteRange(Writer& out, const TavoRange& range) {
    out.F32(range.minimum);
    out.F32(range.maximum);
}
TavoRange ReadRange(Reader& in) {
    TavoRange range;
    range.minimum = in.F32();
    range.maximum = in.F32();
    return range;
}

void WriteThumbnail(Writer& out, const TavoImage* image) {
    if (!image) {
        out.U32(0);
        return;
    }
    out.U32(1);
    out.I32(image->type);
    out.I32(image->width);
    out.I32(image->height);
    // Rows go out singly and cut to their pixels, so padding or borders in memory stay out of the
    // file: 100 pixels of two bytes make 200 bytes.
    const size_t row = static_cast<size_t>(image->width) * image->BytesPerPixel();
    for (int32_t y = 0; y < image->height; ++y) out.Bytes(image->PixelAddress(0, y), row);
}
std::unique_ptr<TavoImage> ReadThumbnail(Reader& in) {
    if (in.U32() == 0) return nullptr;
    const int32_t type = in.I32(), width = in.I32(), height = in.I32();
    // Type and size are tested before Reshape gets them.
    Require(IsImageType(type) && width >= 0 && height >= 0 && width <= 65536 && height <= 65536, kTavoErrorFileCorrupt);
    auto image = std::make_unique<TavoImage>();
    image->Reshape(type, width, height, 0, false);
    const size_t row = static_cast<size_t>(width) * image->BytesPerPixel();
    for (int32_t y = 0; y < height; ++y) in.Bytes(image->PixelAddress(0, y), row);
    return image;
}

void Write(const ClassifierSession& session, std::FILE* f, int32_t mode, const char* description) {
    Writer out(f);
    out.Bytes(kSignature, sizeof kSignature);
    out.I32(session.type);
    out.I32(session.trained ? 1 : 0);
    out.I32(session.engine.method);
    out.I32(session.engine.metric);
    out.I32(session.engine.k);
    const Priv_ParticlePreprocessingOptions& p = session.preprocessing;
    out.I32(p.manualThreshold);
    WriteRange(out, p.manualThresholdRange);
    out.I32(p.autoThresholdMethod);
    WriteRange(out, p.limits);
    out.I32(p.particleType);
    out.I32(p.rejectBorder);
    out.I32(p.erosions);
    out.F32(session.particle.scaleDependence);
    out.F32(session.particle.mirrorDependence);
    out.Text(description ? description : "");
    out.U32(static_cast<uint32_t>(session.samples.size()));
    // Written once for all samples: the vectors below carry no length of their own, so each must
    // hold exactly this many values.
    out.U32(static_cast<uint32_t>(session.length));
    for (const ClassifierSample& sample : session.samples) {
        out.Text(sample.name);
        for (double value : sample.features) out.F64(value);
        // Mode 1 writes the flag 0 in place of each thumbnail, so Read needs no knowledge of the
        // mode.
        WriteThumbnail(out, mode == 1 ? nullptr : sample.thumbnail.get());
    }
}

Contents Read(std::FILE* f) {
    Reader in(f);
    char signature[sizeof kSignature];
    in.Bytes(signature, sizeof signature);
    // Another signature means a different kind of file; a file shorter than eight bytes has
    // already failed as corrupt.
    Require(std::memcmp(signature, kSignature, sizeof signature) == 0, kTavoErrorFileFormat);
    Contents c;
    c.type = in.I32();
    Require(c.type == kTavoClassifierCustom || c.type == kTavoClassifierParticle, kTavoErrorFileCorrupt);
    c.trained = in.I32();
    c.engine.method = in.I32();
    c.engine.metric = in.I32();
    c.engine.k = in.I32();
    // The same ranges that training demands, since Decide uses these values without a check.
    Require(
        c.engine.method >= 0 && c.engine.method <= 2 && c.engine.metric >= 0 && c.engine.metric <= 2 && c.engine.k >= 3,
        kTavoErrorFileCorrupt);
    Priv_ParticlePreprocessingOptions& p = c.preprocessing;
    p.manualThreshold = in.I32();
    p.manualThresholdRange = ReadRange(in);
    p.autoThresholdMethod = in.I32();
    p.limits = ReadRange(in);
    p.particleType = in.I32();
    p.rejectBorder = in.I32();
    p.erosions = in.I32();
    c.particle.scaleDependence = in.F32();
    c.particle.mirrorDependence = in.F32();
    c.description = in.Text();
    const uint32_t count = in.Count(kMaxLength);
    const uint32_t length = in.Count(kMaxLength);
    for (uint32_t i = 0; i < count; ++i) {
        ClassifierSample sample;
        sample.name = in.Text();
        sample.features.resize(length);
        for (double& value : sample.features) value = in.F64();
        sample.thumbnail = ReadThumbnail(in);
        // The list grows as samples arrive, so too high a count runs into the end of the file
        // instead of reserving memory up front.
        c.samples.push_back(std::move(sample));
    }
    return c;
}

void TakeSamples(ClassifierSession& session, Contents& c) {
    session.samples = std::move(c.samples);
    session.length = session.samples.empty() ? 0 : session.samples.front().features.size();
}
// Replaces the trained flag along with the options and leaves the samples alone, so a session may
// be trained and still empty; classifying tests both.
void TakeProperties(ClassifierSession& session, const Contents& c) {
    session.trained = c.trained != 0;
    session.engine = c.engine;
    session.preprocessing = c.preprocessing;
    session.particle = c.particle;
}

}  // namespace
}  // namespace hv

using namespace hv;

void* HV_CALL tavoReadClassifierFile(void* session, const char* path, int32_t mode, int32_t* type, int32_t* engineType,
                                     char* description) {
    return Guarded<void*>(nullptr, [&]() -> void* {
        ClassifierSession* into = session ? &SessionArgument(session) : nullptr;
        Require(path != nullptr, kTavoErrorNullString);
        Require(mode >= 0 && mode <= 2, kTavoErrorInvalidParameter);
        File file(_wfopen(library_text::Wide(path).c_str(), L"rb"));
        Require(file.handle != nullptr, kTavoErrorFileNotFound);
        Contents contents = Read(file.handle);
        // The kind is checked before the session is touched.
        Require(!into || into->type == contents.type, kTavoErrorClassifierFileType);
        // Mode 0 makes a new session even when one is passed, which then serves just for the kind
        // test; without a session modes 1 and 2 fill a new one partly. Creation comes after the
        // last check, so a failed read leaves no block behind.
        if (!into || mode == 0) {
            ClassifierSession* made = NewBlock<ClassifierSession>(BlockKind::Classifier);
            made->type = contents.type;
            if (mode != 2) TakeSamples(*made, contents);
            if (mode != 1) TakeProperties(*made, contents);
            into = made;
        } else if (mode == 1) {
            TakeSamples(*into, contents);
        } else {
            TakeProperties(*into, contents);
        }
        if (type) *type = contents.type;
        // The flag of the resulting session, not the file's: mode 1 keeps what the session had.
        if (engineType) *engineType = into->trained ? 1 : 0;
        if (description) {
            // The caller's buffer needs 256 bytes: up to 255 of text and the closing zero.
            const size_t n = library_text::FittingLength(contents.description, 255);
            std::memcpy(description, contents.description.data(), n);
            description[n] = '\0';
        }
        return into;
    });
}

int32_t HV_CALL tavoWriteClassifierFile(void* session, const char* path, int32_t mode, const char* description) {
    return Guarded(0, [&] {
        const ClassifierSession& classifier = SessionArgument(session);
        Require(path != nullptr, kTavoErrorNullString);
        Require(mode == 0 || mode == 1, kTavoErrorInvalidParameter);
        // Opening empties an existing file, so the arguments are checked before. Binary mode keeps
        // line-end bytes untranslated.
        File file(_wfopen(library_text::Wide(path).c_str(), L"wb"));
        Require(file.handle != nullptr, kTavoErrorFileOpen);
        Write(classifier, file.handle, mode, description);
        // Buffered bytes may fail to reach the file as late as here; File ignores the result of
        // fclose, so the error has to be caught now.
        Require(std::fflush(file.handle) == 0, kTavoErrorFileWrite);
        return 1;
    });
}
