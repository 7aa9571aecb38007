// The file helpers every format uses.
#include "text/utf8_text.h"
#include "libraries/hvvision/files/codec.h"

#include <algorithm>
#include <windows.h>

#include <cstring>

#include <zlib.h>

#include "libraries/hvvision/handle/handles.h"

namespace hv {

// Moves whole files between disk and memory, recognises a format from its leading bytes, and holds
// the steps formats share: sizing the image, building colour tables and packing with zlib. Bytes
// such as ReadWholeFile returns go to Decode, which asks FormatOfContent for the format and hands
// them with the Decoded to that reader. StartImage sets up that same Decoded before pixels are
// stored. The functions share no state, and failures leave through Require or Raise with a library
// error code.
bool StartImage(Decoded& out, int32_t type, int32_t width, int32_t height, int32_t bitsPerPixel) {
    Require(width > 0 && height > 0, kTavoErrorFileCorrupt);
    Require(width <= 0xFFFFF && height <= 0xFFFFF, kTavoErrorFileTooLarge);
    // The side limits above keep this 64-bit product from overflowing: two sides of at most
    // 0xFFFFF give less than 2^40 pixels before the pixel size is multiplied in.
    Require(static_cast<uint64_t>(width) * height * BytesPerPixel(type) <= kMaxDecodedBytes, kTavoErrorFileTooLarge);
    out.width = width;
    out.height = height;
    out.type = type;
    out.bitsPerPixel = bitsPerPixel;
    // The size, type and bits per pixel are already filled in here, so a caller that passed no
    // image still gets them.
    if (!out.image) return false;
    out.image->Reshape(type, width, height, out.image->border, false);
    out.image->bitDepth = 0;
    return true;
}

std::vector<uint8_t> ReadWholeFile(const char* path) {
    Require(path != nullptr, kTavoErrorNullString);
    HANDLE file = CreateFileW(library_text::Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // The error code is taken at once, since a later system call could replace it.
        const DWORD error = ::GetLastError();
        Raise(error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? kTavoErrorFileNotFound
                                                                             : kTavoErrorFileOpen);
    }
    std::vector<uint8_t> bytes;
    LARGE_INTEGER size{};
    const bool sized = GetFileSizeEx(file, &size) != 0;
    if (!sized || size.QuadPart < 0 || static_cast<uint64_t>(size.QuadPart) > kMaxFileBytes) {
        // Raise does not come back, so the handle has to be closed before it.
        CloseHandle(file);
        Raise(sized ? kTavoErrorFileTooLarge : kTavoErrorFileOpen);
    }
    // The allocation can throw while the raw handle is open; it is closed here and the exception
    // passed on.
    try {
        bytes.resize(static_cast<std::size_t>(size.QuadPart));
    } catch (...) {
        CloseHandle(file);
        throw;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD got = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 24));
        // A read of zero bytes means the file ended before the size measured above; the loop stops
        // and the count check after closing reports it. An empty file skips the loop and gives an
        // empty vector.
        if (!ReadFile(file, bytes.data() + done, want, &got, nullptr) || got == 0) break;
        done += got;
    }
    CloseHandle(file);
    Require(done == bytes.size(), kTavoErrorFileOpen);
    return bytes;
}

void WriteWholeFile(const char* path, std::span<const uint8_t> bytes) {
    Require(path != nullptr, kTavoErrorNullString);
    // With an empty path the suffix alone would become the name of the temporary file.
    Require(*path != '\0', kTavoErrorFileWrite);
    const std::wstring target = library_text::Wide(path);
    const std::wstring temporary = target + L".rktavo-new";
    // CREATE_ALWAYS overwrites a temporary file left by an earlier run.
    HANDLE file =
        CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    Require(file != INVALID_HANDLE_VALUE, kTavoErrorFileWrite);
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD put = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 24));
        if (!WriteFile(file, bytes.data() + done, want, &put, nullptr) || put == 0) break;
        done += put;
    }
    const bool flushed = FlushFileBuffers(file) != 0;
    // The file was opened without sharing, so it must be closed before it can be renamed.
    CloseHandle(file);
    // The tests run left to right: the move happens only after every byte was written and flushed;
    // otherwise the target is untouched and the temporary file is deleted.
    if (done != bytes.size() || !flushed ||
        !MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(temporary.c_str());
        Raise(kTavoErrorFileWrite);
    }
}

ColorTable PaletteFromHandle(const TavoHandle* palette) {
    if (palette == nullptr) return {};
    CheckHandle(*palette);
    // Tested before the size check, so an empty array means no palette whatever its element size.
    if (palette->count == 0) return {};
    Require(palette->count == 256 && palette->elementSize == 3, kTavoErrorPaletteSize);
    const auto* rgb = static_cast<const uint8_t*>(palette->data);
    ColorTable colors(256);
    // Swaps the outer two bytes of each record: 10, 20, 30 in the array becomes {30, 20, 10, 0}.
    for (int i = 0; i < 256; ++i) colors[i] = TavoRGBValue{rgb[3 * i + 2], rgb[3 * i + 1], rgb[3 * i], 0};
    return colors;
}

ColorTable PaletteFromTable(const TavoRGBValue* table) {
    if (table == nullptr) return {};
    // Exactly 256 entries are read, so the caller's table must hold that many.
    return ColorTable(table, table + 256);
}

ColorTable GreyTable() {
    ColorTable colors(256);
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<uint8_t>(i);
        colors[i] = TavoRGBValue{v, v, v, 0};
    }
    return colors;
}

int32_t FormatOfContent(std::span<const uint8_t> b) {
    auto starts = [&](std::initializer_list<uint8_t> magic) {
        // The length is compared first, so input shorter than a signature is no match and is not
        // read past its end.
        return b.size() >= magic.size() && std::equal(magic.begin(), magic.end(), b.begin());
    };
    if (starts({'B', 'M'})) return kTavoFileBMP;
    if (starts({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return kTavoFilePNG;
    // The two byte orders of TIFF: 42 is stored low byte first after II and high byte first after
    // MM.
    if (starts({'I', 'I', 42, 0}) || starts({'M', 'M', 0, 42})) return kTavoFileTIFF;
    if (starts({0xFF, 0xD8, 0xFF})) return kTavoFileJPEG;
    if (starts({0, 0, 0, 0x0C, 'j', 'P', ' ', ' '}) || starts({0xFF, 0x4F, 0xFF, 0x51})) return kTavoFileJPEG2000;
    if (starts({'R', 'K', 'I', 'F'})) return kTavoFileRKIF;
    return -1;
}

void Decode(std::span<const uint8_t> bytes, Decoded& out) {
    switch (FormatOfContent(bytes)) {
        case kTavoFileBMP:
            return DecodeBMP(bytes, out);
        case kTavoFilePNG:
            return DecodePNG(bytes, out);
        case kTavoFileTIFF:
            return DecodeTIFF(bytes, out);
        case kTavoFileJPEG:
            return DecodeJPEG(bytes, out);
        case kTavoFileJPEG2000:
            return DecodeJPEG2000(bytes, out);
        case kTavoFileRKIF:
            return DecodeRKIF(bytes, out);
        default:
            // Reached for -1, which includes empty input.
            Raise(kTavoErrorFileFormat);
    }
}

std::vector<uint8_t> Deflate(std::span<const uint8_t> bytes, int level) {
    // The bound covers the worst case, so incompressible input fits too; compress2 then replaces
    // size with the length really used.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<uint8_t> packed(size);
    Require(compress2(packed.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), level) == Z_OK,
            kTavoErrorMemoryFull);
    packed.resize(size);
    return packed;
}

std::vector<uint8_t> Inflate(std::span<const uint8_t> bytes, std::size_t limit) {
    z_stream stream{};
    Require(inflateInit(&stream) == Z_OK, kTavoErrorMemoryFull);
    std::vector<uint8_t> out;
    uint8_t chunk[65536];
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = chunk;
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        const std::size_t got = sizeof chunk - stream.avail_out;
        // The limit is checked before the chunk is added, so out never grows past it. With a limit
        // of 100000, a first chunk of 65536 passes and a second of 34464 just fits, but one byte
        // more is refused. Input that ends before the stream does is refused as well.
        if ((status != Z_OK && status != Z_STREAM_END) || out.size() + got > limit ||
            (status == Z_OK && got == 0 && stream.avail_in == 0)) {
            inflateEnd(&stream);
            Raise(kTavoErrorFileCorrupt);
        }
        out.insert(out.end(), chunk, chunk + got);
    }
    inflateEnd(&stream);
    return out;
}

}  // namespace hv
