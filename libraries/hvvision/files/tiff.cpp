// TIFF files: strips or tiles of 1-, 2-, 4-, 8-, 16- and 32-bit samples, one after the other or in
// planes, grey (white or black is zero), colour-table and colour images, uncompressed, PackBits, LZW
// or Deflate, with or without the horizontal or the floating-point predictor, fax-coded bilevel
// images, or JPEG strips and tiles of 8-bit grey or colour (with the file's JPEG tables). U8, I16, U16 and SGL images
// are written as one sample, RGB32 and RGBU64 as three.
#include <algorithm>
#include <cstring>
#include <map>

#include "libraries/hvvision/files/codec.h"
#include "libraries/hvvision/files/fax.h"

namespace hv {
namespace {

// Reads the first directory of a TIFF file into a picture and writes pictures as single-directory,
// little-endian strip files. Decoding collects the tags, settles the image type from them, then
// unpacks each strip or tile, undoes its predictor and copies it into one buffer of file samples,
// still in the file's byte order. Only a last loop over that buffer turns samples into the image's
// own layout, so the chunk code knows nothing of colours and the last loop nothing of strips,
// tiles or planes. The encoder packs strips first, since the directory written after them needs
// their offsets and sizes.
enum Tag : uint16_t {
    kWidth = 256,
    kHeight = 257,
    kBitsPerSample = 258,
    kCompression = 259,
    kPhotometric = 262,
    kStripOffsets = 273,
    kSamplesPerPixel = 277,
    kRowsPerStrip = 278,
    kStripByteCounts = 279,
    kXResolution = 282,
    kYResolution = 283,
    kPlanar = 284,
    kFillOrder = 266,
    kGroup3Options = 292,
    kResolutionUnit = 296,
    kPredictor = 317,
    kColorMap = 320,
    kTileWidth = 322,
    kTileLength = 323,
    kTileOffsets = 324,
    kTileByteCounts = 325,
    kInkSet = 332,
    kExtraSamples = 338,
    kSampleFormat = 339,
    kJPEGTables = 347,
};
// Values of the compression tag. The two Deflate codes are read alike, through Inflate; the
// encoder writes kDeflate. A code added here also needs a place in the check and the switch of
// DecodeTIFF, whose default branch inflates.
enum Compression : uint32_t {
    kNone = 1,
    kFaxRunLength = 2,
    kFaxGroup3 = 3,
    kFaxGroup4 = 4,
    kLZW = 5,
    kJPEG = 7,
    kDeflate = 8,
    kDeflateOld = 32946,
    kPackBits = 32773
};

// Expands PackBits data until limit bytes are reached or the input ends. The last run is not
// trimmed, so the result can be up to 127 bytes longer than limit; it is shorter when the input
// runs out, which the caller checks.
std::vector<uint8_t> UnpackBits(std::span<const uint8_t> in, std::size_t limit) {
    std::vector<uint8_t> out;
    std::size_t i = 0;
    while (i < in.size() && out.size() < limit) {
        // The signed header byte selects the form: 0 to 127 means that many plus one literal
        // bytes, -1 to -127 means one byte repeated 1 - n times, and -128 does nothing. So 0xFE,
        // which is -2, repeats the next byte three times.
        const auto n = static_cast<int8_t>(in[i++]);
        if (n >= 0) {
            const std::size_t count = static_cast<std::size_t>(n) + 1;
            Require(i + count <= in.size(), kTavoErrorFileCorrupt);
            out.insert(out.end(), in.begin() + i, in.begin() + i + count);
            i += count;
        } else if (n != -128) {
            Require(i < in.size(), kTavoErrorFileCorrupt);
            out.insert(out.end(), static_cast<std::size_t>(1 - n), in[i++]);
        }
    }
    return out;
}

// Alternates between runs of equal bytes and literal stretches, each of at most 128 bytes. The
// bytes 1 2 3 3 3 become 01 01 02 (two literals) and FE 03 (three times 3).
std::vector<uint8_t> PackBits(std::span<const uint8_t> in) {
    std::vector<uint8_t> out;
    std::size_t i = 0;
    while (i < in.size()) {
        std::size_t run = 1;
        while (i + run < in.size() && run < 128 && in[i + run] == in[i]) ++run;
        if (run >= 2) {
            // A run of 2 to 128 gives a header of -1 to -127, so the idle value -128 is never
            // written.
            out.push_back(static_cast<uint8_t>(1 - static_cast<int>(run)));
            out.push_back(in[i]);
            i += run;
            continue;
        }
        std::size_t literal = 1;
        // A literal stretch ends just before the next pair of equal bytes, so that the pair can
        // open a run. The last input byte has no successor and is always taken if there is room.
        while (i + literal < in.size() && literal < 128 &&
               !(i + literal + 1 < in.size() && in[i + literal] == in[i + literal + 1]))
            ++literal;
        out.push_back(static_cast<uint8_t>(literal - 1));
        out.insert(out.end(), in.begin() + i, in.begin() + i + literal);
        i += literal;
    }
    return out;
}

// Each table entry is a string kept as the code of its beginning (prefix) plus a last byte
// (suffix), with its first byte and length stored beside it to save walking the chain. Codes 0 to
// 255 are single bytes, 256 empties the table, 257 ends the data and new strings start at 258.
// Output stops at the first string that reaches limit, so it may run slightly over.
std::vector<uint8_t> DecodeLZW(std::span<const uint8_t> in, std::size_t limit) {
    std::vector<uint16_t> prefix(4096);
    std::vector<uint8_t> suffix(4096), first(4096);
    std::vector<uint16_t> length(4096);
    for (int i = 0; i < 256; ++i) {
        suffix[i] = first[i] = static_cast<uint8_t>(i);
        length[i] = 1;
    }
    std::vector<uint8_t> out, text(4096);
    std::size_t bitPosition = 0;
    auto read = [&](int width) -> int {
        // Running out of bits is reported as the end code, so data without an end code still
        // yields what was decoded; DecodeTIFF then refuses it if it is too short.
        if (bitPosition + width > in.size() * 8) return 257;  // a cut stream ends
        int code = 0;
        for (int k = 0; k < width; ++k, ++bitPosition)
            code = code << 1 | ((in[bitPosition / 8] >> (7 - bitPosition % 8)) & 1);
        return code;
    };
    auto emit = [&](int code) {
        const int n = length[code];
        // The chain leads from the last byte to the first, so text is filled from the back. It
        // holds 4096 bytes, enough because no string reaches that length.
        for (int k = n - 1, c = code; k >= 0; --k, c = prefix[c]) text[k] = suffix[c];
        out.insert(out.end(), text.begin(), text.begin() + n);
    };
    int width = 9, next = 258, previous = -1;
    while (out.size() < limit) {
        const int code = read(width);
        if (code == 257) break;
        if (code == 256) {
            // Old entries are not erased. With next back at 258 they cannot be used until they
            // have been written anew.
            width = 9;
            next = 258;
            previous = -1;
            continue;
        }
        // The first code after a clear has no predecessor to extend, so it adds no entry and has
        // to be a single byte.
        if (previous < 0) {
            Require(code < 256, kTavoErrorFileCorrupt);
            emit(code);
            previous = code;
            continue;
        }
        // A code may equal next, the entry about to be made. Anything above it would read a string
        // that does not exist yet.
        Require(code <= next && next <= 4096, kTavoErrorFileCorrupt);
        if (next < 4096) {
            prefix[next] = static_cast<uint16_t>(previous);
            // When code equals next, its string is the previous one followed by that string's own
            // first byte. For the codes 97, 258 the entry 258 becomes "aa" before it is emitted.
            // This is why the entry is completed before emit is called.
            suffix[next] = code < next ? first[code] : first[previous];
            first[next] = first[previous];
            length[next] = static_cast<uint16_t>(length[previous] + 1);
            // Keeps the string within the text buffer that emit fills.
            Require(length[next] < 4096, kTavoErrorFileCorrupt);
            ++next;
        } else {
            Require(code < next, kTavoErrorFileCorrupt);
        }
        emit(code);
        previous = code;
        // TIFF widens the codes one entry early: the step to 10 bits comes when next reaches 511,
        // not 512. Shifting this by one would misread all the codes that follow. The width stops
        // at 12 bits, matching the 4096 entries.
        if (next >= (1 << width) - 1 && width < 12) ++width;
    }
    return out;
}

// A strip or tile that is a JPEG stream, as its samples (grey, or red, green, blue), `width` by `rows`.
// A stream may leave its tables to the file's JPEG tables (an abbreviated stream of its own): they
// are put before its frame.
std::vector<uint8_t> JPEGChunk(std::span<const uint8_t> stream, std::span<const uint8_t> tables, uint32_t width,
                               uint32_t rows, uint32_t samples) {
    std::vector<uint8_t> joined;
    // Each marker takes two bytes, so tables of four bytes or fewer hold nothing between start and
    // end marker and are not joined.
    if (tables.size() > 4 && stream.size() > 2) {
        // The tables without their end marker, the stream without its start marker.
        joined.assign(tables.begin(), tables.end() - 2);
        joined.insert(joined.end(), stream.begin() + 2, stream.end());
        // From here stream refers to joined, which therefore has to live until DecodeJPEG has
        // returned.
        stream = joined;
    }
    TavoImage strip;
    Decoded decoded;
    decoded.image = &strip;
    DecodeJPEG(stream, decoded);
    // The JPEG picture may be larger than the strip or tile, for instance when it is padded to
    // whole blocks; the surplus columns and rows are dropped below. A smaller one is refused.
    Require(strip.width >= static_cast<int32_t>(width) && strip.height >= static_cast<int32_t>(rows),
            kTavoErrorFileCorrupt);
    // One sample must have decoded to U8 and three to a colour image, since the copy below picks
    // its pixel layout from samples alone.
    Require((strip.type == kTavoImageU8) == (samples == 1), kTavoErrorFileCorrupt);
    std::vector<uint8_t> data;
    data.reserve(static_cast<std::size_t>(width) * rows * samples);
    for (uint32_t y = 0; y < rows; ++y) {
        const uint8_t* p = strip.PixelAddress(0, static_cast<int32_t>(y));
        for (uint32_t x = 0; x < width; ++x) {
            if (samples == 1) {
                data.push_back(p[x]);
            } else {
                // Back to the file's order, red first, so that the result looks like any other
                // unpacked chunk.
                data.insert(data.end(), {p[4 * x + 2], p[4 * x + 1], p[4 * x]});
            }
        }
    }
    return data;
}

// Undoes a predictor in one row of a strip or tile, `values` samples `stride` apart of `bits` each,
// in the file's byte order. The floating-point predictor stores each sample's bytes in planes, the
// most significant first, and differences all the row's bytes.
void UndoPredictor(uint8_t* row, std::size_t values, uint32_t stride, uint32_t bits, uint32_t predictor, bool big) {
    if (predictor == 2 && bits == 8) {
        // Goes from left to right because each sample is added to a neighbour that is already
        // restored. The first stride samples are stored as they are.
        for (std::size_t i = stride; i < values; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - stride]);
    } else if (predictor == 2 && bits == 16) {
        auto get = [&](std::size_t i) {
            // 16-bit differences have to be added as whole numbers in the file's byte order, or
            // the carry is lost: 0x00FF plus 0x0001 must give 0x0100.
            return static_cast<uint16_t>(big ? row[2 * i] << 8 | row[2 * i + 1] : row[2 * i + 1] << 8 | row[2 * i]);
        };
        auto put = [&](std::size_t i, uint16_t v) {
            row[2 * i + (big ? 0 : 1)] = static_cast<uint8_t>(v >> 8);
            row[2 * i + (big ? 1 : 0)] = static_cast<uint8_t>(v);
        };
        for (std::size_t i = stride; i < values; ++i) put(i, static_cast<uint16_t>(get(i) + get(i - stride)));
    } else if (predictor == 3) {
        const std::size_t bytes = bits / 8, total = values * bytes;
        // Here the differences run over bytes and not over samples, so the loop covers all values
        // * bytes of the row and lets sums wrap at 256.
        for (std::size_t i = stride; i < total; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - stride]);
        // The bytes are regrouped into the same row, so they are read from a copy; otherwise they
        // would be overwritten before use.
        const std::vector<uint8_t> planes(row, row + total);
        // Gathers each sample from its planes in the file's byte order, as if no predictor had
        // been used. With two 32-bit values in a little-endian file, the top byte of the second is
        // planes[1] and goes to row[7].
        for (std::size_t v = 0; v < values; ++v)
            for (std::size_t b = 0; b < bytes; ++b)  // plane b holds the b-th most significant bytes
                row[v * bytes + (big ? b : bytes - 1 - b)] = planes[b * values + v];
    }
}

// One directory entry with its values widened to 32 bits, whether the file holds bytes, shorts or
// longs.
struct Entry {
    uint16_t type = 0;
    uint32_t count = 0;
    std::vector<uint32_t> values;
};

// Bytes per value of a TIFF field type, or 0 for an unknown type, which makes the decoder pass
// over the entry.
int TypeSize(uint16_t type) {
    switch (type) {
        case 1:
        case 2:
        case 6:
        case 7:
            return 1;
        case 3:
        case 8:
            return 2;
        case 4:
        case 9:
        case 11:
            return 4;
        case 5:
        case 10:
        case 12:
            return 8;
        default:
            return 0;
    }
}

}  // namespace

// Only the directory named in the header is read. Tags are collected and checked before
// StartImage, and strip data is read only if that call answers true. bytes must not be empty,
// since its first byte decides the byte order: 'M' for big-endian, otherwise little-endian.
void DecodeTIFF(std::span<const uint8_t> bytes, Decoded& out) {
    ByteReader in(bytes, bytes[0] == 'M');
    in.Skip(4);
    in.Seek(in.U32());
    const uint16_t count = in.U16();
    std::map<uint16_t, Entry> tags;
    for (int k = 0; k < count; ++k) {
        const uint16_t tag = in.U16();
        Entry e;
        e.type = in.U16();
        e.count = in.U32();
        // The values are fetched by readers of their own, so in moves on by exactly one 12-byte
        // entry whatever the entry holds.
        const std::size_t valueAt = in.Position();
        in.Skip(4);
        const int size = TypeSize(e.type);
        // Entries of other types or with huge counts are skipped without an error; a tag lost this
        // way counts as absent and gets its default or fails the check for required tags.
        if (size == 0 || (e.type != 3 && e.type != 4 && e.type != 1 && e.type != 7) || e.count > (1u << 24)) continue;
        const uint64_t total = static_cast<uint64_t>(size) * e.count;
        ByteReader values(bytes, in.BigEndian());
        // Values of up to four bytes sit in the entry itself, longer ones at the offset stored
        // there. One 16-bit count is inline, while three of them make six bytes and lie elsewhere.
        if (total <= 4) {
            values.Seek(valueAt);
        } else {
            ByteReader offset(bytes, in.BigEndian());
            offset.Seek(valueAt);
            values.Seek(offset.U32());
        }
        // Checked before the vector is resized, so a count larger than the file cannot cause a
        // large allocation.
        Require(total <= bytes.size(), kTavoErrorFileCorrupt);
        e.values.resize(e.count);
        for (auto& v : e.values) v = e.type == 3 ? values.U16() : e.type == 4 ? values.U32() : values.U8();
        // When a tag appears twice, the later entry wins.
        tags[tag] = std::move(e);
    }
    // Gives the first value of a tag, or the fallback if the tag is absent or empty. For tags with
    // one value per sample, such as the bit depth, the first therefore stands for all samples.
    auto value = [&](uint16_t tag, uint32_t otherwise) {
        const auto found = tags.find(tag);
        return found == tags.end() || found->second.values.empty() ? otherwise : found->second.values[0];
    };
    const bool tiled = tags.count(kTileWidth) != 0;
    const uint16_t offsetsTag = tiled ? kTileOffsets : kStripOffsets;
    const uint16_t countsTag = tiled ? kTileByteCounts : kStripByteCounts;
    Require(tags.count(kWidth) && tags.count(kHeight) && tags.count(offsetsTag), kTavoErrorFileFormat);
    const uint32_t width = value(kWidth, 0), height = value(kHeight, 0);
    const uint32_t bits = value(kBitsPerSample, 1), samples = value(kSamplesPerPixel, 1);
    const uint32_t compression = value(kCompression, kNone), photometric = value(kPhotometric, 1);
    const uint32_t format = value(kSampleFormat, 1), predictor = value(kPredictor, 1);
    // Samples one after the other in each pixel, or each in a plane of its own.
    const bool planes = value(kPlanar, 1) == 2 && samples > 1;
    // Planes are merged below by copying whole bytes per sample, which rules out depths that are
    // not a multiple of 8.
    Require(value(kPlanar, 1) <= 2 && (!planes || bits % 8 == 0), kTavoErrorFileFormat);
    Require(compression == kNone || compression == kLZW || compression == kDeflate || compression == kDeflateOld ||
                compression == kPackBits ||
                ((compression == kFaxRunLength || compression == kFaxGroup3 || compression == kFaxGroup4) &&
                 bits == 1 && samples == 1) ||
                (compression == kJPEG && bits == 8 && (samples == 1 || samples == 3) && !planes),
            kTavoErrorFileFormat);
    // These are exactly the combinations UndoPredictor handles; for others it would return without
    // changing the row.
    Require(predictor == 1 || (predictor == 2 && (bits == 8 || bits == 16)) ||
                (predictor == 3 && format == 3 && bits == 32),
            kTavoErrorFileFormat);
    Require(width > 0 && height > 0 && width <= 0x7FFFFFFF && height <= 0x7FFFFFFF, kTavoErrorFileCorrupt);
    // JPEG converts colour from its own luminance and chrominance: such a file is colour. So is one of
    // cyan, magenta, yellow and black inks (separated).
    const bool inks = photometric == 5;
    const bool colour = photometric == 2 || (photometric == 6 && compression == kJPEG) || inks;
    int32_t type;
    if (colour) {
        // Ink images need four samples, as black enters each colour. Samples beyond those needed
        // are allowed here, and the conversion loop reads and drops them.
        Require(samples >= (inks ? 4u : 3u) && (bits == 8 || bits == 16) && format == 1 &&
                    (!inks || value(kInkSet, 1) == 1),
                kTavoErrorFileFormat);
        type = bits == 8 ? kTavoImageRGB32 : kTavoImageRGBU64;
    } else {
        Require(photometric <= 1 || photometric == 3, kTavoErrorFileFormat);
        // A second sample, such as alpha, may follow the grey value; it is skipped during
        // conversion.
        Require(samples >= 1 && samples <= 2, kTavoErrorFileFormat);
        if (bits == 1 || bits == 2 || bits == 4 || bits == 8) {
            type = kTavoImageU8;
        } else if (bits == 16) {
            type = format == 2 ? kTavoImageI16 : kTavoImageU16;
        } else {
            Require(bits == 32 && format == 3, kTavoErrorFileFormat);
            type = kTavoImageSGL;
        }
        // Also keeps the shift by bits small in the size check of the colour map below.
        Require(photometric != 3 || bits <= 8, kTavoErrorFileFormat);
    }
    ColorTable colors;
    if (photometric == 3) {
        const auto found = tags.find(kColorMap);
        // The map has three values for each possible index, 3 * 256 = 768 at 8 bits, stored as all
        // reds, then all greens, then all blues.
        Require(found != tags.end() && found->second.values.size() == 3u << bits, kTavoErrorFileCorrupt);
        const auto& map = found->second.values;
        const std::size_t n = std::size_t{1} << bits;
        // 16-bit entries, scaled to 8 bits as libtiff's own colour reader does.
        auto narrow = [](uint32_t v) { return static_cast<uint8_t>(std::min<uint32_t>(v, 65535) * 255 / 65535); };
        for (std::size_t i = 0; i < n; ++i)
            colors.push_back(TavoRGBValue{narrow(map[2 * n + i]), narrow(map[n + i]), narrow(map[i]), 0});
    }
    out.colors = colors;
    if (!StartImage(out, type, static_cast<int32_t>(width), static_cast<int32_t>(height),
                    static_cast<int32_t>(bits * samples)))
        return;
    // The strips or tiles: chunks of `chunkWidth` x `chunkHeight` pixels, row after row of chunks, and
    // with samples in planes, the chunks of one plane after those of the other.
    const uint32_t rowsPerStrip = std::max<uint32_t>(1, std::min(value(kRowsPerStrip, height), height));
    const uint32_t chunkWidth = tiled ? value(kTileWidth, 0) : width;
    // A missing tile size reads as 0 and is refused by the next check, before it is used as a
    // divisor.
    const uint32_t chunkHeight = tiled ? value(kTileLength, 0) : rowsPerStrip;
    Require(chunkWidth > 0 && chunkHeight > 0, kTavoErrorFileCorrupt);
    const uint32_t chunkSamples = planes ? 1 : samples;
    // Chunks per row, rounded up in 64 bits so the sum cannot wrap: a width of 1000 with tiles of
    // 256 gives (1000 + 255) / 256 = 4.
    const uint64_t across = (width + uint64_t{chunkWidth} - 1) / chunkWidth;
    const uint64_t down = (height + uint64_t{chunkHeight} - 1) / chunkHeight;
    const uint64_t chunks = across * down * (planes ? samples : 1);
    const std::vector<uint32_t>& offsets = tags[offsetsTag].values;
    const std::vector<uint32_t> counts = tags.count(countsTag) ? tags[countsTag].values : std::vector<uint32_t>{};
    Require(offsets.size() >= chunks && (counts.empty() || counts.size() >= chunks), kTavoErrorFileCorrupt);
    // Without byte counts the stored size has to be worked out from the dimensions, which works
    // only for uncompressed data.
    Require(!counts.empty() || compression == kNone, kTavoErrorFileCorrupt);
    const std::size_t rowBytes = CheckedSize((static_cast<uint64_t>(width) * bits * samples + 7) / 8, 1);
    // Rows start on whole bytes, so ten 1-bit pixels take two. A chunk of a single plane holds one
    // sample per pixel, hence chunkSamples in place of samples.
    const std::size_t chunkRowBytes = CheckedSize((static_cast<uint64_t>(chunkWidth) * bits * chunkSamples + 7) / 8, 1);
    // A tile may be declared far larger than the picture, so its unpacked size is limited
    // separately.
    Require(static_cast<uint64_t>(chunkRowBytes) * chunkHeight <= kMaxDecodedBytes, kTavoErrorFileCorrupt);
    // The JPEG tables that the streams may leave out.
    std::vector<uint8_t> tables;
    if (const auto found = tags.find(kJPEGTables); found != tags.end())
        for (uint32_t v : found->second.values) tables.push_back(static_cast<uint8_t>(v));
    // The file's samples, assembled row after row as one chunk of the whole picture.
    std::vector<uint8_t> whole(CheckedSize(rowBytes, height));
    const std::size_t sampleBytes = std::max<uint32_t>(1, bits / 8);
    for (uint64_t c = 0; c < chunks; ++c) {
        // Splits the chunk number into plane, column and row. With 4 across and 3 down, chunk 17
        // is plane 1, column 17 % 4 = 1 and row 17 / 4 % 3 = 1.
        const uint32_t plane = static_cast<uint32_t>(c / (across * down));
        const uint32_t left = static_cast<uint32_t>(c % across) * chunkWidth;
        const uint32_t top = static_cast<uint32_t>(c / across % down) * chunkHeight;
        // A strip ends with the picture; a tile is whole also where the picture ends inside it.
        const uint32_t rows = tiled ? chunkHeight : std::min(chunkHeight, height - top);
        const std::size_t want = chunkRowBytes * rows;
        const std::size_t stored = counts.empty() ? want : counts[c];
        const auto raw = in.At(offsets[c], stored);
        std::vector<uint8_t> data;
        switch (compression) {
            case kNone:
                // A copy is needed even without compression, because the predictor is undone in
                // place.
                data.assign(raw.begin(), raw.end());
                break;
            case kPackBits:
                data = UnpackBits(raw, want);
                break;
            case kLZW:
                data = DecodeLZW(raw, want);
                break;
            case kJPEG:
                data = JPEGChunk(raw, tables, chunkWidth, rows, samples);
                break;
            case kFaxRunLength:
            case kFaxGroup3:
            case kFaxGroup4:
                data = DecodeFax(raw, chunkWidth, rows,
                                 compression == kFaxGroup4   ? FaxCoding::kGroup4
                                 : compression == kFaxGroup3 ? FaxCoding::kGroup3
                                                             : FaxCoding::kRunLength,
                                 value(kGroup3Options, 0), value(kFillOrder, 1) == 2);
                break;
            default:
                // Both Deflate codes end up here; other values were refused above.
                data = Inflate(raw, want);
        }
        // Longer data is fine, as the unpackers may overshoot. Shorter data would make the row
        // loop read past its end.
        Require(data.size() >= want, kTavoErrorFileCorrupt);
        // Tiles at the right and bottom edges reach beyond the picture, and only the part inside
        // it is copied.
        const uint32_t usedRows = std::min(rows, height - top);
        const uint32_t usedWidth = std::min(chunkWidth, width - left);
        for (uint32_t r = 0; r < usedRows; ++r) {
            uint8_t* row = data.data() + r * chunkRowBytes;
            // Runs over the full chunk width, padding included, because the floating-point planes
            // are laid out over the whole row.
            if (predictor != 1)
                UndoPredictor(row, static_cast<std::size_t>(chunkWidth) * chunkSamples, chunkSamples, bits, predictor,
                              in.BigEndian());
            uint8_t* target = whole.data() + (top + r) * rowBytes;
            if (planes) {
                // Spreads the samples of one plane to their places inside the pixels, so whole
                // ends up the same as for a file without planes. In an 8-bit image of three
                // samples, plane 1 fills bytes 1, 4, 7 and so on.
                for (uint32_t x = 0; x < usedWidth; ++x)
                    std::memcpy(target + ((left + x) * samples + plane) * sampleBytes, row + x * sampleBytes,
                                sampleBytes);
            } else {
                // The byte where this chunk begins in the picture's row: a 1-bit tile at column 16
                // starts at byte 2. The copy is cut at the row's end, which drops the padding of
                // the last tile.
                const std::size_t at = static_cast<std::size_t>(left) * bits * samples / 8;
                std::memcpy(target + at, row, std::min(chunkRowBytes, rowBytes - at));
            }
        }
    }
    TavoImage& image = *out.image;
    const int bytesPerSample = static_cast<int>(bits / 8);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = whole.data() + y * rowBytes;
        uint8_t* target = image.PixelAddress(0, static_cast<int32_t>(y));
        // A fresh reader for each row, so the position cannot drift from one row into the next.
        ByteReader pixels({row, rowBytes}, in.BigEndian());
        for (uint32_t x = 0; x < width; ++x) {
            if (bits < 8) {
                const uint32_t perByte = 8 / bits;
                uint32_t v = (row[x / perByte] >> (8 - bits * (x % perByte + 1))) & ((1u << bits) - 1);
                // Grey is stretched to 0 to 255 before it is inverted: the 4-bit value 7 becomes 7
                // * 255 / 15 = 119, or 136 where white is zero. Colour-table indexes keep their
                // value.
                if (photometric != 3) v = v * 255 / ((1u << bits) - 1);
                if (photometric == 0) v = 255 - v;
                target[x] = static_cast<uint8_t>(v);
                continue;
            }
            if (colour) {
                uint32_t rgb[4] = {0, 0, 0, 0};
                // All samples are read even though at most four are kept; otherwise the reader
                // would not stand at the next pixel.
                for (uint32_t c = 0; c < samples; ++c) {
                    const uint32_t v = bits == 8 ? pixels.U8() : pixels.U16();
                    if (c < 4) rgb[c] = v;
                }
                if (inks) {  // each colour what its ink and the black leave of the paper's white
                    const uint32_t full = bits == 8 ? 255 : 65535;
                    // Adding full / 2 rounds to the nearest value. At 8 bits, ink 55 and black 155
                    // leave (200 * 100 + 127) / 255 = 78. At 16 bits the largest sum, 65535 *
                    // 65535 + 32767, still fits in 32 unsigned bits.
                    for (int c = 0; c < 3; ++c) rgb[c] = ((full - rgb[c]) * (full - rgb[3]) + full / 2) / full;
                }
                if (bits == 8) {
                    uint8_t* p = target + 4 * x;
                    p[0] = static_cast<uint8_t>(rgb[2]);
                    p[1] = static_cast<uint8_t>(rgb[1]);
                    p[2] = static_cast<uint8_t>(rgb[0]);
                    p[3] = 0;
                } else {
                    const uint16_t v[4] = {static_cast<uint16_t>(rgb[2]), static_cast<uint16_t>(rgb[1]),
                                           static_cast<uint16_t>(rgb[0]), 0};
                    std::memcpy(target + 8 * x, v, 8);
                }
                continue;
            }
            uint32_t v = bits == 8 ? pixels.U8() : bits == 16 ? pixels.U16() : pixels.U32();
            if (samples == 2) pixels.Skip(static_cast<std::size_t>(bytesPerSample));
            // Signed and floating-point samples are not inverted when white is zero; they keep
            // their stored values.
            if (photometric == 0 && type != kTavoImageSGL && type != kTavoImageI16) v = (bits == 8 ? 255u : 65535u) - v;
            // Copies the low bytes of v, which relies on a little-endian machine. For SGL the 32
            // bits are the float's own pattern, passed through unchanged.
            std::memcpy(target + static_cast<std::size_t>(x) * bytesPerSample, &v,
                        static_cast<std::size_t>(bytesPerSample));
        }
    }
}

// Checks the options against the image type, packs the strips, then writes header, strips, long
// values and directory in that order. Offsets are noted as each part is written, and the header's
// directory offset is filled in last.
std::vector<uint8_t> EncodeTIFF(const TavoImage& image, const Priv_TIFFFileOptions& options, const ColorTable& colors) {
    const int32_t type = image.type;
    Require(type == kTavoImageU8 || type == kTavoImageI16 || type == kTavoImageU16 || type == kTavoImageSGL ||
                type == kTavoImageRGB32 || type == kTavoImageRGBU64,
            kTavoErrorFileTypeNotSupported);
    Require(image.width > 0 && image.height > 0, kTavoErrorInvalidParameter);
    Require(options.rowsPerStrip >= 0 && (options.photometric == 0 || options.photometric == 1),
            kTavoErrorInvalidParameter);
    Require(options.compressionMethod >= 0 && options.compressionMethod <= 3, kTavoErrorInvalidParameter);
    const bool colour = type == kTavoImageRGB32 || type == kTavoImageRGBU64;
    const bool indexed = type == kTavoImageU8 && !colors.empty();
    // Colour and colour-table images ignore the photometric option; for the rest, 0 asks for
    // inverted samples, which only U8 and U16 support.
    const bool whiteIsZero = !colour && !indexed && options.photometric == 0;
    Require(!whiteIsZero || type == kTavoImageU8 || type == kTavoImageU16, kTavoErrorFileOptionNotSupported);
    // JPEG strips hold 8-bit grey and colour images, black is zero, in strips of whole blocks.
    const bool jpeg = options.compressionMethod == 1;
    Require(!jpeg || ((type == kTavoImageU8 || type == kTavoImageRGB32) && !indexed && !whiteIsZero),
            kTavoErrorFileOptionNotSupported);
    const uint16_t samples = colour ? 3 : 1;
    const uint16_t bits = type == kTavoImageU8 || type == kTavoImageRGB32 ? 8 : type == kTavoImageSGL ? 32 : 16;
    const uint16_t sampleFormat = type == kTavoImageI16 ? 2 : type == kTavoImageSGL ? 3 : 1;
    const uint32_t width = static_cast<uint32_t>(image.width), height = static_cast<uint32_t>(image.height);
    // 0 rows per strip means one strip for the whole picture, and larger values are cut to the
    // height.
    uint32_t rowsPerStrip = options.rowsPerStrip == 0 ? height : std::min<uint32_t>(options.rowsPerStrip, height);
    // Rounds up to a multiple of 8 rows, so 10 becomes 16. Only the last strip may then end inside
    // a block.
    if (jpeg && rowsPerStrip < height) rowsPerStrip = std::min(height, (rowsPerStrip + 7) / 8 * 8);
    const std::size_t rowBytes = CheckedSize(width, samples * bits / 8);
    // The strips.
    std::vector<std::vector<uint8_t>> strips;
    for (uint32_t first = 0; first < height; first += rowsPerStrip) {
        std::vector<uint8_t> raw;
        raw.reserve(rowBytes * rowsPerStrip);
        for (uint32_t y = first; y < std::min(height, first + rowsPerStrip); ++y) {
            const uint8_t* p = image.PixelAddress(0, static_cast<int32_t>(y));
            if (type == kTavoImageRGB32) {
                for (uint32_t x = 0; x < width; ++x) {
                    raw.push_back(p[4 * x + 2]);
                    raw.push_back(p[4 * x + 1]);
                    raw.push_back(p[4 * x]);
                }
            } else if (type == kTavoImageRGBU64) {
                // Red, green, blue, each part copied with its bytes as they lie in memory; the
                // "II" header declares them little-endian.
                for (uint32_t x = 0; x < width; ++x)
                    for (int c : {2, 1, 0}) raw.insert(raw.end(), p + 8 * x + 2 * c, p + 8 * x + 2 * c + 2);
            } else {
                // Marks where this row begins in raw, so the inversion below does not touch rows
                // inverted earlier.
                const std::size_t start = raw.size();
                raw.insert(raw.end(), p, p + rowBytes);
                if (whiteIsZero && type == kTavoImageU8) {
                    for (std::size_t i = start; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>(255 - raw[i]);
                } else if (whiteIsZero) {
                    // Inverting both bytes equals 65535 minus the value, whatever the byte order:
                    // 0x1234 becomes 0xEDCB.
                    for (std::size_t i = start; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>(~raw[i]);
                }
            }
        }
        switch (options.compressionMethod) {
            case 1: {
                // JPEG works on an image and not on raw, so the strip's rows are copied into a
                // small image of the same type. No entry for shared JPEG tables is written, so
                // each strip has to carry its own.
                TavoImage strip;
                const uint32_t rows = std::min(height, first + rowsPerStrip) - first;
                strip.Reshape(type, static_cast<int32_t>(width), static_cast<int32_t>(rows), 0, false);
                for (uint32_t y = 0; y < rows; ++y)
                    std::memcpy(strip.PixelAddress(0, static_cast<int32_t>(y)),
                                image.PixelAddress(0, static_cast<int32_t>(first + y)),
                                static_cast<std::size_t>(width) * image.BytesPerPixel());
                strips.push_back(EncodeJPEG(strip, 750, true));
                break;
            }
            case 2:
                strips.push_back(PackBits(raw));
                break;
            case 3:
                strips.push_back(Deflate(raw, 6));
                break;
            default:
                strips.push_back(std::move(raw));
        }
    }
    const uint32_t compression = options.compressionMethod == 1   ? kJPEG
                                 : options.compressionMethod == 2 ? kPackBits
                                 : options.compressionMethod == 3 ? kDeflate
                                                                  : kNone;
    const uint16_t photometric = colour ? 2 : indexed ? 3 : whiteIsZero ? 0 : 1;
    // Layout: header, strips, then the directory and the values that do not fit in it.
    ByteWriter out;
    out.Text("II");
    out.U16(42);
    out.U32(0);  // directory offset, set below
    std::vector<uint32_t> offsets, counts;
    for (const auto& strip : strips) {
        // The offset is taken before the strip is appended, and the count leaves out the padding
        // byte that keeps the next part at an even offset.
        offsets.push_back(static_cast<uint32_t>(out.Size()));
        counts.push_back(static_cast<uint32_t>(strip.size()));
        out.Append(strip);
        if (out.Size() % 2) out.U8(0);
    }
    // An entry to be written. Fractions (type 5) take two values each, numerator and denominator,
    // so the size and count below halve values.size() for them.
    struct Field {
        uint16_t tag, type;
        std::vector<uint32_t> values;
    };
    // TIFF wants the entries in ascending tag order, and nothing sorts them later, so a new field
    // has to be inserted at its place. The colour map (320) and the sample format (339) follow
    // below for the same reason.
    std::vector<Field> fields = {
        {kWidth, 4, {width}},
        {kHeight, 4, {height}},
        {kBitsPerSample, 3, std::vector<uint32_t>(samples, bits)},
        {kCompression, 3, {compression}},
        {kPhotometric, 3, {photometric}},
        {kStripOffsets, 4, offsets},
        {kSamplesPerPixel, 3, {samples}},
        {kRowsPerStrip, 4, {rowsPerStrip}},
        {kStripByteCounts, 4, counts},
        {kXResolution, 5, {72, 1}},
        {kYResolution, 5, {72, 1}},
        {kPlanar, 3, {1}},
        {kResolutionUnit, 3, {2}},
    };
    if (indexed) {
        std::vector<uint32_t> map(768);
        for (int i = 0; i < 256; ++i) {
            // Times 257 spreads 8 bits over 16, so 255 becomes 65535. The decoder's scaling
            // reverses it exactly: 128 is stored as 32896 and read back as 128.
            map[i] = colors[i].red * 257u;
            map[256 + i] = colors[i].green * 257u;
            map[512 + i] = colors[i].blue * 257u;
        }
        fields.push_back({kColorMap, 3, map});
    }
    fields.push_back({kSampleFormat, 3, std::vector<uint32_t>(samples, sampleFormat)});
    // Values too long for an entry go before the directory.
    std::vector<uint32_t> valueOffsets(fields.size(), 0);
    for (std::size_t f = 0; f < fields.size(); ++f) {
        const Field& field = fields[f];
        const std::size_t size =
            field.type == 5 ? 8 * field.values.size() / 2 : TypeSize(field.type) * field.values.size();
        // Fields of up to four bytes stay in their entry and keep the offset 0. That cannot be
        // mistaken for a real offset, since the header occupies the start of the file.
        if (size <= 4) continue;
        valueOffsets[f] = static_cast<uint32_t>(out.Size());
        for (uint32_t v : field.values) field.type == 3 ? out.U16(static_cast<uint16_t>(v)) : out.U32(v);
        if (out.Size() % 2) out.U8(0);
    }
    // The directory starts here, after the last long value, and its position replaces the
    // placeholder written at byte 4.
    out.PutU32At(4, static_cast<uint32_t>(out.Size()));
    out.U16(static_cast<uint16_t>(fields.size()));
    for (std::size_t f = 0; f < fields.size(); ++f) {
        const Field& field = fields[f];
        out.U16(field.tag);
        out.U16(field.type);
        out.U32(static_cast<uint32_t>(field.type == 5 ? field.values.size() / 2 : field.values.size()));
        if (valueOffsets[f] != 0) {
            out.U32(valueOffsets[f]);
        } else if (field.type == 3) {
            // Short values fill the four-byte field from its front: the first value, then the
            // second or 0.
            out.U16(static_cast<uint16_t>(field.values[0]));
            out.U16(field.values.size() > 1 ? static_cast<uint16_t>(field.values[1]) : 0);
        } else {
            out.U32(field.values[0]);
        }
    }
    // A next-directory offset of 0 ends the chain, so the file holds one picture.
    out.U32(0);
    return std::move(out.Bytes());
}

}  // namespace hv
