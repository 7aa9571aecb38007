// AVI files of uncompressed device-independent bitmaps (U8 frames as 8-bit bitmaps with a grey colour
// table, RGB32 frames as 24-bit colour) or of Motion JPEG frames, one JPEG stream a frame. The data attached to a frame
// travels in a JUNK chunk right after the frame ("RKDT", u32 flattened, the data), and the session's maximum data size
// in a JUNK chunk of the header list ("RKAV", u32 maximum data size), which other players skip.
//
// A session keeps its file open and only the places of the frames in memory: a reading session reads a
// frame from the file when it is asked for, a writing session puts each frame into the file as it comes
// and keeps the file valid after every frame, so that what was written survives a session that never
// closes. A file being written is opened by nobody else.
#include <algorithm>
#include <windows.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "text/utf8_text.h"
#include "hvvision/hvvision.h"
#include "libraries/hvvision/files/codec.h"

namespace hv {
namespace {

constexpr char kUncompressed[] = "Uncompressed";
constexpr char kMotionJpeg[] = "Motion JPEG";
constexpr uint32_t kMaxDataSize = 1u << 26;
// The largest stream format a reader takes in (a bitmap header and its colour table need far less).
constexpr uint32_t kMaxFormatBytes = 1u << 16;
// A written file stays below 2 GiB, so that readers that take its 32-bit sizes as signed read it too.
constexpr uint64_t kMaxWrittenBytes = (uint64_t{1} << 31) - 1;
// Where the movi list of a written file starts: the header before it is rewritten in place as the
// session learns its frames' format and count, padded with a JUNK chunk.
constexpr uint32_t kMoviAt = 2048;
// The most frames a session holds (their places take at most 384 MiB).
constexpr std::size_t kMaxFrames = std::size_t{1} << 24;
// Enough of a JPEG stream to hold its header and tables.
constexpr std::size_t kJpegHeaderBytes = 1 << 18;
constexpr uint32_t kKeyFrame = 0x10;
constexpr uint32_t kHasIndex = 0x10;
constexpr uint32_t kBitFields = 3;

uint32_t FourCC(const char* code) {
    return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 | uint32_t(uint8_t(code[2])) << 16 |
           uint32_t(uint8_t(code[3])) << 24;
}
uint32_t LoadU32(const uint8_t* bytes) {
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

// An open file, closed by its owner.
class File {
  public:
    File() = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    HANDLE Get() const { return handle_; }
    void Own(HANDLE handle) {
        Close();
        handle_ = handle;
    }
    // Closes the file; false when the system could not.
    bool Close() {
        const HANDLE handle = std::exchange(handle_, INVALID_HANDLE_VALUE);
        return handle == INVALID_HANDLE_VALUE || CloseHandle(handle) != 0;
    }

    uint64_t Size() const {
        LARGE_INTEGER size{};
        Require(GetFileSizeEx(handle_, &size) != 0 && size.QuadPart >= 0, kTavoErrorFileOpen);
        return static_cast<uint64_t>(size.QuadPart);
    }
    // Reads count bytes at offset; a file that holds fewer fails with `failure`.
    void Read(uint64_t offset, uint8_t* to, std::size_t count, int32_t failure) const {
        Seek(offset, failure);
        while (count > 0) {
            DWORD got = 0;
            const DWORD want = static_cast<DWORD>(std::min<std::size_t>(count, 1 << 24));
            Require(ReadFile(handle_, to, want, &got, nullptr) != 0 && got > 0, failure);
            to += got;
            count -= got;
        }
    }
    void Write(uint64_t offset, std::span<const uint8_t> bytes) const {
        Seek(offset, kTavoErrorFileWrite);
        while (!bytes.empty()) {
            DWORD put = 0;
            const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 24));
            Require(WriteFile(handle_, bytes.data(), want, &put, nullptr) != 0 && put > 0, kTavoErrorFileWrite);
            bytes = bytes.subspan(put);
        }
    }
    // Cuts the file at size.
    bool Truncate(uint64_t size) const {
        LARGE_INTEGER at{};
        at.QuadPart = static_cast<LONGLONG>(size);
        return SetFilePointerEx(handle_, at, nullptr, FILE_BEGIN) != 0 && SetEndOfFile(handle_) != 0;
    }

  private:
    void Seek(uint64_t offset, int32_t failure) const {
        LARGE_INTEGER at{};
        at.QuadPart = static_cast<LONGLONG>(offset);
        Require(SetFilePointerEx(handle_, at, nullptr, FILE_BEGIN) != 0, failure);
    }
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// What a session keeps of a frame: 24 bytes, of at most kMaxFrames frames.
struct Frame {
    uint64_t offset = 0;  // of the frame's bytes in the file
    uint32_t size = 0;
    uint32_t dataGap = 0;  // from the frame's bytes to those of its data
    uint32_t dataSize = 0;
    bool flattened = false;
    bool hasData = false;
    uint64_t DataOffset() const { return offset + dataGap; }
};

static_assert(sizeof(Frame) == 24);

struct Session {
    bool writing = false;
    std::wstring fullPath;  // to tell a file that another session writes
    File file;
    int32_t width = 0, height = 0, type = -1, framesPerSecond = 0, maxDataSize = 0;
    bool hasData = false;
    bool motionJpeg = false;  // frames are JPEG streams (else uncompressed bitmaps)
    int32_t quality = 1000;
    std::string filterName;
    std::vector<uint8_t> format;  // BITMAPINFOHEADER and colour table
    // Reading: the frames index a table of colours, which a session cannot hand out with them.
    bool indexedColours = false;
    std::vector<Frame> frames;
    // Writing: where the next chunk goes, and the largest frame so far.
    uint64_t end = 0;
    uint32_t largestFrame = 0;
};

std::mutex g_lock;
std::map<int32_t, std::unique_ptr<Session>> g_sessions;
int32_t g_nextSession = 1;

Session& SessionArgument(int32_t session) {
    const auto found = g_sessions.find(session);
    Require(found != g_sessions.end(), kTavoErrorAVISession);
    return *found->second;
}

int32_t AddSession(std::unique_ptr<Session> session) {
    const int32_t id = g_nextSession++;
    if (g_nextSession <= 0) g_nextSession = 1;
    g_sessions[id] = std::move(session);
    return id;
}

std::wstring FullPath(const std::wstring& path) {
    wchar_t full[MAX_PATH * 4];
    const DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH * 4, full, nullptr);
    return length > 0 && length < MAX_PATH * 4 ? std::wstring(full, length) : path;
}

bool WrittenBySession(const std::wstring& fullPath) {
    std::lock_guard lock(g_lock);
    for (const auto& [id, s] : g_sessions)
        if (s->writing && CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, s->fullPath.c_str(), -1, fullPath.c_str(),
                                         -1) == CSTR_EQUAL)
            return true;
    return false;
}

// Reading chunk headers and small bodies through a window of the file.
class FileView {
  public:
    FileView(const File& file, uint64_t size) : file_(file), size_(size) {}
    uint64_t Size() const { return size_; }
    // count bytes at offset, which must lie in the file; count is at most the window.
    const uint8_t* At(uint64_t offset, std::size_t count) {
        Require(count <= kWindow && offset <= size_ && count <= size_ - offset, kTavoErrorFileCorrupt);
        if (offset < windowAt_ || offset + count > windowAt_ + window_.size()) {
            window_.resize(static_cast<std::size_t>(std::min<uint64_t>(kWindow, size_ - offset)));
            file_.Read(offset, window_.data(), window_.size(), kTavoErrorFileOpen);
            windowAt_ = offset;
        }
        return window_.data() + (offset - windowAt_);
    }
    uint32_t U32(uint64_t offset) { return LoadU32(At(offset, 4)); }

  private:
    static constexpr std::size_t kWindow = 1 << 16;
    const File& file_;
    uint64_t size_;
    std::vector<uint8_t> window_;
    uint64_t windowAt_ = 0;
};

// Finds the first video stream, its format and its frames. A list or chunk that runs past the end of
// the file (one cut short) ends the reading there, keeping the whole frames before it.
class Scan {
  public:
    Scan(Session& s, FileView& in) : s_(s), in_(in) {}

    void Whole() {
        uint64_t at = 0;
        for (bool first = true; at + 12 <= in_.Size(); first = false) {
            const uint32_t id = in_.U32(at), size = in_.U32(at + 4), form = in_.U32(at + 8);
            if (id != FourCC("RIFF") || size < 4) {
                Require(!first, kTavoErrorFileFormat);
                break;
            }
            // A file of more than one RIFF holds further frames in extensions of the first.
            if (form != (first ? FourCC("AVI ") : FourCC("AVIX"))) {
                Require(!first, kTavoErrorFileFormat);
                break;
            }
            const uint64_t end = std::min(at + 8 + size, in_.Size());
            Chunks(at + 12, end, 0, false);
            at += 8 + uint64_t{size} + (size & 1);
        }
    }

  private:
    void Chunks(uint64_t at, uint64_t end, int depth, bool inMovi) {
        while (at + 8 <= end) {
            const uint32_t id = in_.U32(at), size = in_.U32(at + 4);
            const uint64_t body = at + 8;
            const bool cut = uint64_t{size} > end - body;
            if (id == FourCC("LIST")) {
                if (size < 4 || body + 4 > end || depth >= 8) return;
                const uint32_t type = in_.U32(body);
                const uint64_t listEnd = cut ? end : body + size;
                if (type == FourCC("strl")) {
                    stream_ = streams_++;
                    Chunks(body + 4, listEnd, depth + 1, inMovi);
                    stream_ = -1;
                } else {
                    Chunks(body + 4, listEnd, depth + 1, inMovi || type == FourCC("movi"));
                }
            } else {
                if (cut) return;
                Chunk(id, body, size, inMovi);
            }
            if (cut) return;
            at = body + size + (size & 1);
        }
    }

    void Chunk(uint32_t id, uint64_t body, uint32_t size, bool inMovi) {
        if (id == FourCC("strh") && size >= 32 && stream_ >= 0) {
            if (in_.U32(body) == FourCC("vids") && video_ < 0) {
                video_ = stream_;
                frameId_ = uint32_t('0' + video_ / 10 % 10) | uint32_t('0' + video_ % 10) << 8;
                const uint32_t scale = in_.U32(body + 20), rate = in_.U32(body + 24);
                // Rates such as 30000/1001 count as the nearest whole number of frames a second.
                const uint64_t perSecond = scale ? (uint64_t{rate} + scale / 2) / scale : 0;
                s_.framesPerSecond = static_cast<int32_t>(std::min<uint64_t>(perSecond, INT32_MAX));
            }
        } else if (id == FourCC("strf") && stream_ >= 0 && stream_ == video_ && s_.format.empty()) {
            Require(size <= kMaxFormatBytes, kTavoErrorFileCorrupt);
            const uint8_t* bytes = in_.At(body, size);
            s_.format.assign(bytes, bytes + size);
        } else if (id == FourCC("JUNK") && size >= 8) {
            const uint32_t magic = in_.U32(body);
            if (magic == FourCC("RKAV") && !inMovi) {
                const uint32_t maximum = in_.U32(body + 4);
                Require(maximum <= kMaxDataSize, kTavoErrorFileCorrupt);
                s_.maxDataSize = static_cast<int32_t>(maximum);
                s_.hasData = true;
            } else if (magic == FourCC("RKDT") && inMovi && lastWasFrame_) {
                Frame& frame = s_.frames.back();
                Require(size - 8 <= kMaxDataSize, kTavoErrorFileCorrupt);
                if (body + 8 - frame.offset <= UINT32_MAX) {  // else too far from the frame it repeats to be its data
                    frame.flattened = in_.U32(body + 4) != 0;
                    frame.dataGap = static_cast<uint32_t>(body + 8 - frame.offset);
                    frame.dataSize = size - 8;
                    frame.hasData = true;
                }
            }
        } else if (inMovi && video_ >= 0 && (id & 0xFFFF) == frameId_ &&
                   ((id >> 16) == ('d' | 'b' << 8) || (id >> 16) == ('d' | 'c' << 8))) {
            Require(s_.frames.size() < kMaxFrames, kTavoErrorFileTooLarge);
            // An empty chunk repeats the frame before it.
            Frame frame{body, size};
            if (size == 0 && !s_.frames.empty()) frame = Frame{s_.frames.back().offset, s_.frames.back().size};
            s_.frames.push_back(frame);
            lastWasFrame_ = true;
            return;
        }
        lastWasFrame_ = false;
    }

    Session& s_;
    FileView& in_;
    int streams_ = 0;  // the strl lists so far
    int stream_ = -1;  // the number of the strl list being read
    int video_ = -1;   // the number of the first video stream
    uint32_t frameId_ = 0;
    bool lastWasFrame_ = false;
};

// An error of opening a file: a file that another session or program writes is in use.
[[noreturn]] void RaiseOpenError(const std::wstring& fullPath, bool forWriting) {
    const DWORD error = ::GetLastError();
    if (!forWriting && (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)) Raise(kTavoErrorFileNotFound);
    if (error == ERROR_SHARING_VIOLATION)
        Raise(!forWriting || WrittenBySession(fullPath) ? kTavoErrorFileAlreadyOpen : kTavoErrorFileAccessDenied);
    Raise(forWriting ? kTavoErrorFileWrite : kTavoErrorFileOpen);
}

std::unique_ptr<Session> OpenForReading(const char* path) {
    auto s = std::make_unique<Session>();
    const std::wstring widePath = library_text::Wide(path);
    s->fullPath = FullPath(widePath);
    // Others may read the file and delete it (the session keeps reading what it opened), but not write it.
    HANDLE handle = CreateFileW(widePath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) RaiseOpenError(s->fullPath, false);
    s->file.Own(handle);
    FileView in(s->file, s->file.Size());
    Require(in.Size() >= 12, kTavoErrorFileFormat);
    Scan(*s, in).Whole();
    Require(s->format.size() >= 40, kTavoErrorFileCorrupt);
    ByteReader header(s->format);
    const uint32_t headerSize = header.U32();
    s->width = header.I32();
    const int32_t height = header.I32();
    header.Skip(2);
    const uint16_t bits = header.U16();
    const uint32_t compression = header.U32();
    header.Skip(12);
    const uint32_t colorsUsed = header.U32();
    Require(s->width >= 0 && height != INT32_MIN, kTavoErrorFileCorrupt);
    s->height = height < 0 ? -height : height;  // rows from the top
    s->type = bits <= 8 ? kTavoImageU8 : kTavoImageRGB32;
    s->motionJpeg = compression == FourCC("MJPG") || compression == FourCC("mjpg");
    s->filterName = compression == 0 || compression == kBitFields ? kUncompressed
                    : s->motionJpeg                               ? kMotionJpeg
                                    : std::string(reinterpret_cast<const char*>(&compression), 4);
    // Motion JPEG frames are grey or colour as their streams are, whatever the header says of their depth:
    // the first frame's header tells.
    if (s->motionJpeg && !s->frames.empty() && s->frames[0].size > 0) {
        std::vector<uint8_t> start(std::min<std::size_t>(s->frames[0].size, kJpegHeaderBytes));
        Decoded first;
        try {
            s->file.Read(s->frames[0].offset, start.data(), start.size(), kTavoErrorAVIFrame);
            DecodeJPEG(start, first);
            s->type = first.type;
        } catch (const Failure&) {
            // A frame that cannot be read says so when it is asked for.
        }
    }
    // Indexed frames are read as grey when their table is the grey scale (entry i is i, i, i).
    if (!s->motionJpeg && bits <= 8 && headerSize >= 40 && headerSize <= s->format.size()) {
        const uint32_t entries = colorsUsed == 0 || colorsUsed > (1u << bits) ? (1u << bits) : colorsUsed;
        const std::size_t available = (s->format.size() - headerSize) / 4;
        for (std::size_t i = 0; i < std::min<std::size_t>(entries, available); ++i) {
            const uint8_t* entry = s->format.data() + headerSize + 4 * i;
            if (entry[0] != i || entry[1] != i || entry[2] != i) s->indexedColours = true;
        }
    }
    return s;
}

void ReadFrame(Session& s, int32_t index, TavoImage& image) {
    Require(!s.writing, kTavoErrorFileOperation);
    Require(index >= 0 && static_cast<std::size_t>(index) < s.frames.size(), kTavoErrorAVIFrame);
    const Frame& frame = s.frames[static_cast<std::size_t>(index)];
    Require(frame.size > 0, kTavoErrorAVIFrame);
    TavoImage scratch;
    scratch.border = image.border;
    Decoded decoded;
    decoded.image = &scratch;
    if (s.motionJpeg) {
        Require(frame.size <= kMaxFileBytes, kTavoErrorFileTooLarge);
        std::vector<uint8_t> bytes(frame.size);
        s.file.Read(frame.offset, bytes.data(), bytes.size(), kTavoErrorAVIFrame);
        try {
            DecodeJPEG(bytes, decoded);
        } catch (const Failure&) {
            Raise(kTavoErrorAVIFrame);
        }
        CopyImage(image, scratch);
        return;
    }
    ByteReader header(s.format);
    header.Skip(14);
    const uint16_t bits = header.U16();
    const uint32_t compression = header.U32();
    Require(compression == 0 || compression == kBitFields, kTavoErrorAVIFilter);
    Require(!s.indexedColours, kTavoErrorFileTypeNotSupported);
    // The frame as a BMP file: a file header, the stream's format, the frame's rows.
    const uint64_t rows = CheckedSize((static_cast<int64_t>(s.width) * bits + 31) / 32, 4, s.height);
    Require(rows <= kMaxDecodedBytes, kTavoErrorFileTooLarge);
    Require(rows <= frame.size, kTavoErrorAVIFrame);
    ByteWriter file;
    file.Text("BM");
    file.U32(static_cast<uint32_t>(14 + s.format.size() + rows));
    file.U32(0);
    file.U32(static_cast<uint32_t>(14 + s.format.size()));
    file.Append(s.format);
    std::vector<uint8_t>& bytes = file.Bytes();
    const std::size_t pixels = bytes.size();
    bytes.resize(pixels + static_cast<std::size_t>(rows));
    s.file.Read(frame.offset, bytes.data() + pixels, static_cast<std::size_t>(rows), kTavoErrorAVIFrame);
    try {
        DecodeBMP(bytes, decoded);
    } catch (const Failure&) {
        Raise(kTavoErrorAVIFrame);
    }
    CopyImage(image, scratch);
}

// Writing. The header: the RIFF and movi sizes and the counts as they stand now, the format of the
// frames (a picture of no pixels before the first frame), padded to the movi list.
std::vector<uint8_t> Header(const Session& s, bool withIndex) {
    std::vector<uint8_t> format = s.format;
    if (format.empty()) {
        ByteWriter none;
        for (uint32_t v : {40u, 0u, 0u}) none.U32(v);
        none.U16(1);
        none.U16(s.motionJpeg ? 24 : 8);
        none.U32(s.motionJpeg ? FourCC("MJPG") : 0);
        for (uint32_t v : {0u, 0u, 0u, s.motionJpeg ? 0u : 256u, 0u}) none.U32(v);
        if (!s.motionJpeg)
            for (const TavoRGBValue& c : GreyTable()) none.U32(c.blue | c.green << 8 | c.red << 16);
        format = std::move(none.Bytes());
    }
    const uint32_t count = static_cast<uint32_t>(s.frames.size());
    const uint64_t indexBytes = withIndex ? 8 + 16 * uint64_t{count} : 0;
    ByteWriter out;
    auto chunk = [&](const char* id, std::span<const uint8_t> data) {
        out.Text(id);
        out.U32(static_cast<uint32_t>(data.size()));
        out.Append(data);
        if (data.size() & 1) out.U8(0);
    };
    auto startList = [&](const char* type) {
        out.Text("LIST");
        const std::size_t at = out.Size();
        out.U32(0);
        out.Text(type);
        return at;
    };
    auto endList = [&](std::size_t at) { out.PutU32At(at, static_cast<uint32_t>(out.Size() - at - 4)); };
    out.Text("RIFF");
    out.U32(static_cast<uint32_t>(s.end + indexBytes - 8));
    out.Text("AVI ");
    const std::size_t hdrl = startList("hdrl");
    ByteWriter avih;
    const uint32_t fps = static_cast<uint32_t>(s.framesPerSecond);
    const uint32_t bytesPerSecond =
        static_cast<uint32_t>(std::min<uint64_t>(uint64_t{s.largestFrame} * fps, UINT32_MAX));
    for (uint32_t v : {fps > 0 ? 1000000u / fps : 0u, bytesPerSecond, 0u, withIndex ? kHasIndex : 0u, count, 0u, 1u,
                       s.largestFrame, uint32_t(s.width), uint32_t(s.height), 0u, 0u, 0u, 0u})
        avih.U32(v);
    chunk("avih", avih.Bytes());
    const std::size_t strl = startList("strl");
    ByteWriter strh;
    strh.Text("vids");
    strh.Text(s.motionJpeg ? "MJPG" : "DIB ");
    for (uint32_t v : {0u, 0u, 0u, 1u, fps, 0u, count, s.largestFrame, 0xFFFFFFFFu, 0u}) strh.U32(v);
    for (uint16_t v : {uint16_t(0), uint16_t(0), uint16_t(s.width), uint16_t(s.height)}) strh.U16(v);
    chunk("strh", strh.Bytes());
    chunk("strf", format);
    endList(strl);
    if (s.hasData) {
        ByteWriter junk;
        junk.Text("RKAV");
        junk.U32(static_cast<uint32_t>(s.maxDataSize));
        chunk("JUNK", junk.Bytes());
    }
    endList(hdrl);
    out.Text("JUNK");
    out.U32(static_cast<uint32_t>(kMoviAt - out.Size() - 4));
    out.Bytes().resize(kMoviAt, 0);
    out.Text("LIST");
    out.U32(static_cast<uint32_t>(s.end - kMoviAt - 8));
    out.Text("movi");
    return std::move(out.Bytes());
}

std::unique_ptr<Session> CreateForWriting(const char* path) {
    auto s = std::make_unique<Session>();
    s->writing = true;
    const std::wstring widePath = library_text::Wide(path);
    s->fullPath = FullPath(widePath);
    HANDLE handle = CreateFileW(widePath.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) RaiseOpenError(s->fullPath, true);
    s->file.Own(handle);
    return s;
}

void StartFile(Session& s) {
    s.end = kMoviAt + 12;
    s.file.Write(0, Header(s, false));
}

void WriteFrame(Session& s, const TavoImage& image, std::span<const uint8_t> data, int32_t flattened) {
    Require(s.writing, kTavoErrorFileOperation);
    Require(image.type == kTavoImageU8 || image.type == kTavoImageRGB32, kTavoErrorFileTypeNotSupported);
    Require(image.width > 0 && image.height > 0, kTavoErrorInvalidParameter);
    Require(data.size() <= static_cast<std::size_t>(s.maxDataSize), kTavoErrorAVIData);
    const bool first = s.frames.empty();
    if (!first) {
        Require(image.type == s.type, kTavoErrorImageTypesIncompatible);
        Require(image.width == s.width && image.height == s.height, kTavoErrorImageSizesDiffer);
    }
    std::vector<uint8_t> encoded;
    std::vector<uint8_t> format;
    uint32_t pixels = 0;  // where the frame's bytes start in `encoded`
    if (s.motionJpeg) {
        encoded = EncodeJPEG(image, s.quality);
        ByteWriter header;
        const uint16_t bits = image.type == kTavoImageU8 ? 8 : 24;
        for (uint32_t v : {40u, uint32_t(image.width), uint32_t(image.height)}) header.U32(v);
        header.U16(1);
        header.U16(bits);
        header.U32(FourCC("MJPG"));
        header.U32(static_cast<uint32_t>(image.width) * image.height * bits / 8);
        for (int k = 0; k < 4; ++k) header.U32(0);
        format = std::move(header.Bytes());
    } else {
        encoded = EncodeBMP(image, false, {});
        ByteReader bmp(encoded);
        bmp.Skip(10);
        pixels = bmp.U32();
        format.assign(encoded.begin() + 14, encoded.begin() + pixels);
    }
    const std::span<const uint8_t> bytes = std::span<const uint8_t>(encoded).subspan(pixels);
    // The frame's chunk and the chunk of its data.
    ByteWriter chunks;
    chunks.Text(s.motionJpeg ? "00dc" : "00db");
    chunks.U32(static_cast<uint32_t>(bytes.size()));
    chunks.Append(bytes);
    if (bytes.size() & 1) chunks.U8(0);
    const std::size_t dataAt = chunks.Size() + 16;
    if (!data.empty()) {
        chunks.Text("JUNK");
        chunks.U32(static_cast<uint32_t>(8 + data.size()));
        chunks.Text("RKDT");
        chunks.U32(flattened ? 1 : 0);
        chunks.Append(data);
        if (data.size() & 1) chunks.U8(0);
    }
    // Room for the frame, its index entry and those before it.
    Require(s.frames.size() < kMaxFrames &&
                s.end + chunks.Size() + 8 + 16 * (uint64_t{s.frames.size()} + 1) <= kMaxWrittenBytes,
            kTavoErrorFileWrite);
    Frame frame;
    frame.offset = s.end + 8;
    frame.size = static_cast<uint32_t>(bytes.size());
    frame.hasData = !data.empty();
    frame.dataGap = static_cast<uint32_t>(dataAt - 8);
    frame.dataSize = static_cast<uint32_t>(data.size());
    frame.flattened = flattened != 0;
    const uint64_t before = s.end;
    try {
        s.file.Write(s.end, chunks.Bytes());
        s.end += chunks.Size();
        s.frames.push_back(frame);
        s.largestFrame = std::max(s.largestFrame, frame.size);
        if (first) {
            s.type = image.type;
            s.width = image.width;
            s.height = image.height;
            s.format = std::move(format);
        }
        s.file.Write(0, Header(s, false));
    } catch (const Failure&) {
        // A frame that did not reach the file whole is not in it.
        s.file.Truncate(before);
        s.end = before;
        if (!s.frames.empty() && s.frames.back().offset == frame.offset) s.frames.pop_back();
        if (s.frames.empty()) {
            s.type = -1;
            s.width = s.height = 0;
            s.format.clear();
        }
        throw;
    }
}

// Closing a written file: the index after the movi list and the final header.
void FinishFile(Session& s) {
    ByteWriter idx1;
    idx1.Text("idx1");
    idx1.U32(static_cast<uint32_t>(16 * s.frames.size()));
    for (const Frame& frame : s.frames) {
        idx1.Text(s.motionJpeg ? "00dc" : "00db");
        idx1.U32(kKeyFrame);
        idx1.U32(static_cast<uint32_t>(frame.offset - 8 - (kMoviAt + 8)));  // from the list type
        idx1.U32(frame.size);
    }
    s.file.Write(s.end, idx1.Bytes());
    s.file.Write(0, Header(s, true));
    Require(s.file.Truncate(s.end + idx1.Size()) && FlushFileBuffers(s.file.Get()) != 0, kTavoErrorFileWrite);
    Require(s.file.Close(), kTavoErrorFileWrite);
}

}  // namespace
}  // namespace hv

extern "C" {

int32_t HV_CALL tavoOpenAVI(const char* path) {
    return hv::Guarded(0, [&] {
        hv::Require(path != nullptr, kTavoErrorNullString);
        auto session = hv::OpenForReading(path);
        std::lock_guard lock(hv::g_lock);
        return hv::AddSession(std::move(session));
    });
}

int32_t HV_CALL tavoCreateAVI(const char* path, const char* filter, int32_t quality, int32_t framesPerSecond,
                              int32_t maxDataSize) {
    return hv::Guarded(0, [&] {
        hv::Require(path != nullptr, kTavoErrorNullString);
        hv::Require(*path != '\0', kTavoErrorFileWrite);
        const bool motionJpeg =
            filter != nullptr && (std::strcmp(filter, hv::kMotionJpeg) == 0 || std::strcmp(filter, "MJPG") == 0);
        hv::Require(motionJpeg || filter == nullptr || *filter == '\0' || std::strcmp(filter, hv::kUncompressed) == 0,
                    kTavoErrorAVIFilter);
        hv::Require(quality >= 0, kTavoErrorInvalidParameter);
        hv::Require(framesPerSecond >= 0 && framesPerSecond <= 1000, kTavoErrorInvalidParameter);
        hv::Require(maxDataSize >= 0 && static_cast<uint32_t>(maxDataSize) <= hv::kMaxDataSize,
                    kTavoErrorInvalidParameter);
        auto session = hv::CreateForWriting(path);
        session->framesPerSecond = framesPerSecond;
        session->maxDataSize = maxDataSize;
        session->hasData = maxDataSize > 0;
        session->motionJpeg = motionJpeg;
        session->quality = std::min(quality, 1000);
        session->filterName = motionJpeg ? hv::kMotionJpeg : hv::kUncompressed;
        hv::StartFile(*session);
        std::lock_guard lock(hv::g_lock);
        return hv::AddSession(std::move(session));
    });
}

int32_t HV_CALL tavoCloseAVI(int32_t session) {
    return hv::Guarded(0, [&] {
        std::unique_ptr<hv::Session> closed;
        {
            std::lock_guard lock(hv::g_lock);
            hv::SessionArgument(session);
            closed = std::move(hv::g_sessions[session]);
            hv::g_sessions.erase(session);
        }
        if (closed->writing) hv::FinishFile(*closed);
        return 1;
    });
}

int32_t HV_CALL tavoGetAVIInfo(int32_t session, TavoAVIInfo* info) {
    return hv::Guarded(0, [&] {
        hv::Require(info != nullptr, kTavoErrorInvalidParameter);
        std::lock_guard lock(hv::g_lock);
        const hv::Session& s = hv::SessionArgument(session);
        info->width = s.width;
        info->height = s.height;
        info->imageType = s.type < 0 ? kTavoImageU8 : s.type;
        info->numberOfFrames = static_cast<int32_t>(s.frames.size());
        info->framesPerSecond = s.framesPerSecond;
        info->filterName = s.filterName.c_str();
        info->hasData = s.hasData ? 1 : 0;
        info->maxDataSize = s.maxDataSize;
        return 1;
    });
}

int32_t HV_CALL tavoPrivReadAVIFrame(TavoImage* image, int32_t session, int32_t index, void* data, uint32_t* size,
                                     int32_t* flattened) {
    return hv::Guarded(0, [&] {
        TavoImage& target = hv::ImageArgument(image);
        std::lock_guard lock(hv::g_lock);
        hv::Session& s = hv::SessionArgument(session);
        hv::ReadFrame(s, index, target);
        if (data == nullptr) return 1;
        hv::Require(size != nullptr, kTavoErrorInvalidParameter);
        const hv::Frame& frame = s.frames[static_cast<std::size_t>(index)];
        if (flattened) *flattened = frame.hasData && frame.flattened ? 1 : 0;
        if (!frame.hasData) {
            *size = 0;
            return 1;
        }
        hv::Require(frame.dataSize <= *size, kTavoErrorAVIData);
        s.file.Read(frame.DataOffset(), static_cast<uint8_t*>(data), frame.dataSize, kTavoErrorAVIFrame);
        *size = frame.dataSize;
        return 1;
    });
}

int32_t HV_CALL tavoPrivWriteAVIFrame(const TavoImage* image, int32_t session, const void* data, uint32_t size,
                                      int32_t flattened) {
    return hv::Guarded(0, [&] {
        const TavoImage& source = hv::ImageArgument(image);
        hv::Require(data != nullptr || size == 0, kTavoErrorInvalidParameter);
        std::lock_guard lock(hv::g_lock);
        hv::WriteFrame(hv::SessionArgument(session), source, {static_cast<const uint8_t*>(data), size}, flattened);
        return 1;
    });
}

char** HV_CALL tavoGetFilterNames(int32_t* count) {
    return hv::Guarded<char**>(nullptr, [&] {
        hv::Require(count != nullptr, kTavoErrorInvalidParameter);
        const char* const names[] = {hv::kUncompressed, hv::kMotionJpeg};
        auto** block = static_cast<char**>(
            hv::AllocateMemoryBlock(2 * sizeof(char*) + sizeof hv::kUncompressed + sizeof hv::kMotionJpeg));
        char* text = reinterpret_cast<char*>(block + 2);
        for (int k = 0; k < 2; ++k) {
            block[k] = text;
            std::memcpy(text, names[k], std::strlen(names[k]) + 1);
            text += std::strlen(names[k]) + 1;
        }
        *count = 2;
        return block;
    });
}

}  // extern "C"
