// JPEG2000 files through OpenJPEG: JP2 files and bare code streams of one or three components of up to
// 16 bits, signed or unsigned. U8, U16 and I16 images are written as one component, RGB32 and RGBU64
// images as three.
#include <algorithm>
#include <cstring>
#include <memory>

#define OPJ_STATIC
#include <openjpeg.h>

#include "libraries/hvvision/files/codec.h"

namespace hv {
namespace {

// The state behind OpenJPEG's stream callbacks. A null `output` means reading from `input`,
// otherwise writing to `output`; the skip and seek callbacks choose their limits by that.
// `position` is shared by all four and counts from the start of the data.
struct MemoryStream {
    std::span<const uint8_t> input;
    std::vector<uint8_t>* output = nullptr;
    std::size_t position = 0;
};

// A short read is allowed: at position 8 of 10 bytes a request for 4 returns 2. Only a read that
// starts at the end returns -1, which is OpenJPEG's sign for the end of the stream; returning 0
// would not say that.
OPJ_SIZE_T ReadStream(void* buffer, OPJ_SIZE_T count, void* data) {
    auto* s = static_cast<MemoryStream*>(data);
    if (s->position >= s->input.size()) return static_cast<OPJ_SIZE_T>(-1);
    const std::size_t n = std::min<std::size_t>(count, s->input.size() - s->position);
    std::memcpy(buffer, s->input.data() + s->position, n);
    s->position += n;
    return n;
}
OPJ_SIZE_T WriteStream(void* buffer, OPJ_SIZE_T count, void* data) {
    auto* s = static_cast<MemoryStream*>(data);
    // The output grows only when the write passes its end. After a seek back the bytes are
    // overwritten in place, which the JP2 writer relies on to fill in a box length once it is
    // known.
    if (s->output->size() < s->position + count) s->output->resize(s->position + count);
    std::memcpy(s->output->data() + s->position, buffer, count);
    s->position += count;
    return count;
}
OPJ_OFF_T SkipStream(OPJ_OFF_T count, void* data) {
    auto* s = static_cast<MemoryStream*>(data);
    // Input cannot be skipped past its end, while output has no limit but the size type and is
    // extended below, the gap being filled with zeros.
    const std::size_t limit = s->output ? SIZE_MAX : s->input.size();
    // The test comes before the position is changed, so a refused skip leaves the stream where it
    // was. At position 5 a skip of -6 fails and one of -5 goes to the start.
    if (count < 0 && static_cast<std::size_t>(-count) > s->position) return -1;
    if (count > 0 && static_cast<std::size_t>(count) > limit - s->position) return -1;
    s->position = static_cast<std::size_t>(static_cast<OPJ_OFF_T>(s->position) + count);
    if (s->output && s->output->size() < s->position) s->output->resize(s->position);
    return count;
}
OPJ_BOOL SeekStream(OPJ_OFF_T position, void* data) {
    auto* s = static_cast<MemoryStream*>(data);
    // Seeking exactly to the end of the input is allowed; the next read then reports the end.
    if (position < 0 || (!s->output && static_cast<std::size_t>(position) > s->input.size())) return OPJ_FALSE;
    s->position = static_cast<std::size_t>(position);
    if (s->output && s->output->size() < s->position) s->output->resize(s->position);
    return OPJ_TRUE;
}
// Takes OpenJPEG's messages of all three levels and drops them. Failures are noticed through the
// return values, which the callers test with Require.
void Quiet(const char*, void*) {}

// The stream keeps a bare pointer to `memory` and does not free it, so `memory` must stay in place
// for as long as the stream is in use. The caller owns the returned stream; both callers hand it
// to Owners.
opj_stream_t* MakeStream(MemoryStream& memory, bool input) {
    opj_stream_t* stream = opj_stream_create(1 << 16, input ? OPJ_TRUE : OPJ_FALSE);
    Require(stream != nullptr, kTavoErrorMemoryFull);
    opj_stream_set_user_data(stream, &memory, nullptr);
    if (input) {
        // OpenJPEG works out the bytes left from this length, as it cannot ask the read callback
        // for it.
        opj_stream_set_user_data_length(stream, memory.input.size());
        opj_stream_set_read_function(stream, ReadStream);
    } else {
        opj_stream_set_write_function(stream, WriteStream);
    }
    opj_stream_set_skip_function(stream, SkipStream);
    opj_stream_set_seek_function(stream, SeekStream);
    return stream;
}

// Releases the OpenJPEG objects on every way out, including a Require that raises halfway. Members
// that were never set stay null and are skipped. Do not copy an Owners: both copies would destroy
// the same objects.
struct Owners {
    opj_codec_t* codec = nullptr;
    opj_stream_t* stream = nullptr;
    opj_image_t* image = nullptr;
    ~Owners() {
        if (image) opj_image_destroy(image);
        if (stream) opj_stream_destroy(stream);
        if (codec) opj_destroy_codec(codec);
    }
};

}  // namespace

void DecodeJPEG2000(std::span<const uint8_t> bytes, Decoded& out) {
    // A bare code stream begins with its start marker, FF 4F; anything else is handed to the JP2
    // reader, which refuses what it does not know.
    const bool bare = bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0x4F;
    MemoryStream memory{bytes};
    Owners o;
    o.codec = opj_create_decompress(bare ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
    Require(o.codec != nullptr, kTavoErrorMemoryFull);
    opj_set_info_handler(o.codec, Quiet, nullptr);
    opj_set_warning_handler(o.codec, Quiet, nullptr);
    opj_set_error_handler(o.codec, Quiet, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    Require(opj_setup_decoder(o.codec, &parameters), kTavoErrorFileCorrupt);
    o.stream = MakeStream(memory, true);
    // Reading the header creates the image with its sizes but decodes no samples yet, so size and
    // type can be checked before the costly part.
    Require(opj_read_header(o.stream, o.codec, &o.image) && o.image, kTavoErrorFileCorrupt);
    const opj_image_t& header = *o.image;
    const uint32_t components = header.numcomps;
    // Of two components the second is ignored, and of four the fourth: the image gets one grey or
    // three colour samples. The ignored ones still count in the bits per pixel.
    Require(components == 1 || components == 3 || components == 4 || components == 2, kTavoErrorFileFormat);
    // The image area may start away from the origin: x0 = 100 and x1 = 740 give a width of 640.
    // The subtraction is done in 64 bits, so corners in the wrong order give a negative number,
    // refused below, and not a huge unsigned one.
    const int64_t width = static_cast<int64_t>(header.x1) - header.x0,
                  height = static_cast<int64_t>(header.y1) - header.y0;
    Require(width > 0 && height > 0 && width <= 0xFFFFF && height <= 0xFFFFF, kTavoErrorFileCorrupt);
    // The first component decides the precision and the sign for the whole image.
    const uint32_t precision = header.comps[0].prec;
    Require(precision >= 1 && precision <= 16, kTavoErrorFileFormat);
    const bool colour = components >= 3;
    const bool wide = precision > 8;
    const bool isSigned = header.comps[0].sgnd != 0;
    // The sign matters only for one component of more than 8 bits: 12 bits give U16, or I16 if
    // signed. A signed component of 8 bits or less becomes U8, its negative samples clamped to 0.
    const int32_t type = colour ? (wide ? kTavoImageRGBU64 : kTavoImageRGB32)
                                : (wide ? (isSigned ? kTavoImageI16 : kTavoImageU16) : kTavoImageU8);
    if (!StartImage(out, type, static_cast<int32_t>(width), static_cast<int32_t>(height),
                    static_cast<int32_t>(precision * components)))
        return;
    Require(opj_decode(o.codec, o.stream, o.image) && opj_end_decompress(o.codec, o.stream), kTavoErrorFileCorrupt);
    // Each component that is used must have the full size, because the loop below uses one index
    // for all of them. A file whose second component is stored at half width, 320 for 640, is
    // refused here.
    for (uint32_t c = 0; c < std::min<uint32_t>(components, 3); ++c) {
        const opj_image_comp_t& comp = o.image->comps[c];
        Require(comp.data && comp.w == static_cast<uint32_t>(width) && comp.h == static_cast<uint32_t>(height),
                kTavoErrorFileFormat);
    }
    TavoImage& image = *out.image;
    // Only U16 images record a smaller depth: 12-bit samples set 12. Samples are not scaled, so
    // their largest value stays 4095.
    if (wide && type == kTavoImageU16 && precision < 16) image.bitDepth = static_cast<int32_t>(precision);
    for (int32_t y = 0; y < image.height; ++y) {
        uint8_t* row = image.PixelAddress(0, y);
        for (int32_t x = 0; x < image.width; ++x) {
            // OpenJPEG keeps each component as a plane without gaps, so the index uses the width
            // and not the image's stride.
            const std::size_t i = static_cast<std::size_t>(y) * image.width + x;
            auto sample = [&](int c) { return o.image->comps[c].data[i]; };
            switch (type) {
                case kTavoImageU8:
                    row[x] = static_cast<uint8_t>(std::clamp(sample(0), 0, 255));
                    break;
                case kTavoImageU16: {
                    const auto v = static_cast<uint16_t>(std::clamp(sample(0), 0, 65535));
                    std::memcpy(row + 2 * x, &v, 2);
                    break;
                }
                case kTavoImageI16: {
                    const auto v = static_cast<int16_t>(std::clamp(sample(0), -32768, 32767));
                    std::memcpy(row + 2 * x, &v, 2);
                    break;
                }
                case kTavoImageRGB32:
                    // The components come red, green, blue, while the image stores blue first: c =
                    // 0 goes to byte 2 and c = 2 to byte 0.
                    for (int c = 0; c < 3; ++c)
                        row[4 * x + 2 - c] = static_cast<uint8_t>(std::clamp(sample(c), 0, 255));
                    row[4 * x + 3] = 0;
                    break;
                default: {
                    // The fourth value stays 0, as the fourth byte does for RGB32.
                    uint16_t v[4] = {0, 0, 0, 0};
                    for (int c = 0; c < 3; ++c) v[2 - c] = static_cast<uint16_t>(std::clamp(sample(c), 0, 65535));
                    std::memcpy(row + 8 * x, v, 8);
                }
            }
        }
    }
}

std::vector<uint8_t> EncodeJPEG2000(const TavoImage& image, bool lossless, float ratio,
                                    const Priv_JPEG2000FileAdvancedOptions& options) {
    const int32_t type = image.type;
    Require(type == kTavoImageU8 || type == kTavoImageU16 || type == kTavoImageI16 || type == kTavoImageRGB32 ||
                type == kTavoImageRGBU64,
            kTavoErrorFileTypeNotSupported);
    Require(image.width > 0 && image.height > 0, kTavoErrorInvalidParameter);
    Require(options.waveletMode == 0 || options.waveletMode == 1, kTavoErrorInvalidParameter);
    Require(options.maximumWaveletTransformLevel >= 0 && options.maximumWaveletTransformLevel <= 32,
            kTavoErrorInvalidParameter);
    // OpenJPEG derives its step sizes from the rates: an absolute base step is not offered.
    Require(options.quantizationStepSize == 0.0f, kTavoErrorFileOptionNotSupported);
    // Only wavelet mode 0, which leaves `irreversible` at 0 below, can give back the exact
    // samples.
    Require(!lossless || options.waveletMode == 0, kTavoErrorFileOptionNotSupported);
    // For lossy files 1 is the lowest ratio. The comparisons are written so that a NaN fails them
    // too.
    Require(lossless || (ratio >= 1.0f && ratio < 1e6f), kTavoErrorInvalidParameter);
    const bool colour = type == kTavoImageRGB32 || type == kTavoImageRGBU64;
    const uint32_t components = colour ? 3 : 1;
    // The precision follows from the image type alone; the image's `bitDepth` is not looked at.
    const uint32_t precision = type == kTavoImageU8 || type == kTavoImageRGB32 ? 8 : 16;
    opj_image_cmptparm_t parameters[3] = {};
    for (uint32_t c = 0; c < components; ++c) {
        // Steps of 1 give every component the full size, as DecodeJPEG2000 demands.
        parameters[c].dx = parameters[c].dy = 1;
        parameters[c].w = static_cast<OPJ_UINT32>(image.width);
        parameters[c].h = static_cast<OPJ_UINT32>(image.height);
        parameters[c].prec = precision;
        parameters[c].sgnd = type == kTavoImageI16 ? 1 : 0;
    }
    Owners o;
    o.image = opj_image_create(components, parameters, colour ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY);
    Require(o.image != nullptr, kTavoErrorMemoryFull);
    // opj_image_create sets up the components but leaves the image area empty, and the encoder
    // takes its size from that area. The start corner stays at 0, 0.
    o.image->x1 = static_cast<OPJ_UINT32>(image.width);
    o.image->y1 = static_cast<OPJ_UINT32>(image.height);
    for (int32_t y = 0; y < image.height; ++y) {
        const uint8_t* row = image.PixelAddress(0, y);
        for (int32_t x = 0; x < image.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * image.width + x;
            switch (type) {
                case kTavoImageU8:
                    o.image->comps[0].data[i] = row[x];
                    break;
                case kTavoImageU16: {
                    uint16_t v;
                    std::memcpy(&v, row + 2 * x, 2);
                    o.image->comps[0].data[i] = v;
                    break;
                }
                case kTavoImageI16: {
                    int16_t v;
                    std::memcpy(&v, row + 2 * x, 2);
                    o.image->comps[0].data[i] = v;
                    break;
                }
                case kTavoImageRGB32:
                    // The reverse of the decoder's order: red comes from byte 2 and goes into
                    // component 0. The fourth byte is not written to the file.
                    for (int c = 0; c < 3; ++c) o.image->comps[c].data[i] = row[4 * x + 2 - c];
                    break;
                default: {
                    uint16_t v[4];
                    std::memcpy(v, row + 8 * x, 8);
                    for (int c = 0; c < 3; ++c) o.image->comps[c].data[i] = v[2 - c];
                }
            }
        }
    }
    opj_cparameters_t settings;
    opj_set_default_encoder_parameters(&settings);
    settings.tcp_numlayers = 1;
    settings.cp_disto_alloc = 1;
    // With a single layer allocated by rate, the rate is the compression factor: 20 aims at a
    // twentieth of the raw size. OpenJPEG takes 0 as no limit, which lossless coding needs.
    settings.tcp_rates[0] = lossless ? 0.0f : ratio;
    settings.irreversible = options.waveletMode == 1 ? 1 : 0;
    // The component transform mixes three colour components, so the option is ignored for a grey
    // image.
    settings.tcp_mct = colour && options.useMultiComponentTransform ? 1 : 0;
    // Levels of decomposition: at most the option, and no more than the smaller side allows.
    int levels = options.maximumWaveletTransformLevel;
    while (levels > 0 && ((image.width >> levels) < 1 || (image.height >> levels) < 1)) --levels;
    // Each level adds one resolution to the full one. For 100 by 20 pixels and an option of 5, 20
    // >> 5 is 0, so the loop stops at 4 levels and 5 resolutions are set.
    settings.numresolution = levels + 1;
    o.codec = opj_create_compress(OPJ_CODEC_JP2);
    Require(o.codec != nullptr, kTavoErrorMemoryFull);
    opj_set_info_handler(o.codec, Quiet, nullptr);
    opj_set_warning_handler(o.codec, Quiet, nullptr);
    opj_set_error_handler(o.codec, Quiet, nullptr);
    Require(opj_setup_encoder(o.codec, &settings, o.image), kTavoErrorInvalidParameter);
    std::vector<uint8_t> bytes;
    // The empty input is never read: the non-null `output` makes the callbacks write and extend
    // `bytes`.
    MemoryStream memory{{}, &bytes};
    o.stream = MakeStream(memory, false);
    // The three calls must run in this order, and `&&` stops at the first that fails. `bytes` is a
    // complete file only after opj_end_compress has finished the stream.
    Require(opj_start_compress(o.codec, o.image, o.stream) && opj_encode(o.codec, o.stream) &&
                opj_end_compress(o.codec, o.stream),
            kTavoErrorMemoryFull);
    return bytes;
}

}  // namespace hv
