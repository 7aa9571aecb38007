// AVI files of uncompressed device-independent bitmaps (U8 frames as 8-bit bitmaps with a grey colour
// table, RGB32 frames as 24-bit colour) or of Motion JPEG frames, one JPEG stream a frame. The data attached to a frame
// travels in a JUNK chunk right after the frame ("RKDT", u32 flattened, the data), and the session's maximum data size
// in a JUNK chunk of the header list ("RKAV", u32 maximum data size), which other players skip.
#include <algorithm>
#include <windows.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/files/codec.h"

namespace hv {
namespace {

constexpr char kUncompressed[] = "Uncompressed";
constexpr char kMotionJpeg[] = "Motion JPEG";
constexpr uint32_t kMaxDataSize = 1u << 26;

struct Frame {
    std::size_t offset = 0;  // of the frame's bytes in the file
    uint32_t size = 0;
    std::size_t dataOffset = 0;
    uint32_t dataSize = 0;
    uint32_t flattened = 0;
    bool hasData = false;
};

struct Session {
    bool writing = false;
    std::string path;
    int32_t width = 0, height = 0, type = -1, framesPerSecond = 0, maxDataSize = 0;
    bool hasData = false;
    bool videoStream = false;  // reading: the stream header last read is the video stream's
    bool motionJpeg = false;   // frames are JPEG streams (else uncompressed bitmaps)
    int32_t quality = 1000;
    std::string filterName;
    // Reading: the file and its frames. Writing: the movi chunks so far and their index.
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> format;  // BITMAPINFOHEADER and colour table
    std::vector<Frame> frames;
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

uint32_t FourCC(const char* code) {
    return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 | uint32_t(uint8_t(code[2])) << 16 |
           uint32_t(uint8_t(code[3])) << 24;
}

void ReadList(Session& s, ByteReader& in, std::size_t end, int depth);

void ReadChunks(Session& s, ByteReader& in, std::size_t end, int depth, bool inMovi) {
    while (in.Position() + 8 <= end) {
        const uint32_t id = in.U32();
        const uint32_t size = in.U32();
        Require(size <= end - in.Position(), kTavoErrorFileCorrupt);
        const std::size_t start = in.Position();
        if (id == FourCC("LIST")) {
            Require(depth < 8, kTavoErrorFileCorrupt);
            ReadList(s, in, start + size, depth + 1);
        } else if (id == FourCC("avih") && size >= 40) {
            in.Skip(32);
            s.width = in.I32();
            s.height = in.I32();
        } else if (id == FourCC("strh") && size >= 32 && s.format.empty()) {
            const uint32_t type = in.U32();
            in.Skip(16);
            const uint32_t scale = in.U32(), rate = in.U32();
            s.videoStream = type == FourCC("vids");
            if (s.videoStream) s.framesPerSecond = scale ? static_cast<int32_t>(rate / scale) : 0;
        } else if (id == FourCC("strf") && s.format.empty() && s.videoStream) {
            const auto f = in.Take(size);
            s.format.assign(f.begin(), f.end());
        } else if (id == FourCC("JUNK") && size >= 8) {
            const uint32_t magic = in.U32();
            if (magic == FourCC("RKAV")) {
                const uint32_t maximum = in.U32();
                Require(maximum <= kMaxDataSize, kTavoErrorFileCorrupt);
                s.maxDataSize = static_cast<int32_t>(maximum);
                s.hasData = true;
            } else if (magic == FourCC("RKDT") && inMovi && !s.frames.empty()) {
                Frame& frame = s.frames.back();
                frame.flattened = in.U32();
                frame.dataOffset = in.Position();
                frame.dataSize = size - 8;
                Require(frame.dataSize <= kMaxDataSize, kTavoErrorFileCorrupt);
                frame.hasData = true;
            }
        } else if (inMovi && (id & 0xFFFF) == ('0' | '0' << 8) &&
                   ((id >> 16) == ('d' | 'b' << 8) || (id >> 16) == ('d' | 'c' << 8))) {
            s.frames.push_back(Frame{start, size});
        }
        in.Seek(start + size + (size & 1));
        if (in.Position() > end) return;
    }
}

void ReadList(Session& s, ByteReader& in, std::size_t end, int depth) {
    const uint32_t type = in.U32();
    ReadChunks(s, in, end, depth, type == FourCC("movi"));
    in.Seek(end);
}

std::unique_ptr<Session> OpenForReading(const char* path) {
    auto s = std::make_unique<Session>();
    s->path = path;
    s->bytes = ReadWholeFile(path);
    ByteReader in(s->bytes);
    Require(s->bytes.size() >= 12 && in.U32() == FourCC("RIFF"), kTavoErrorFileFormat);
    in.U32();
    Require(in.U32() == FourCC("AVI "), kTavoErrorFileFormat);
    ReadChunks(*s, in, s->bytes.size(), 0, false);
    Require(s->format.size() >= 40, kTavoErrorFileCorrupt);
    ByteReader header(s->format);
    header.Skip(4);
    s->width = header.I32();
    s->height = header.I32();
    header.Skip(2);
    const uint16_t bits = header.U16();
    const uint32_t compression = header.U32();
    s->type = bits <= 8 ? kTavoImageU8 : kTavoImageRGB32;
    s->motionJpeg = compression == FourCC("MJPG");
    s->filterName = compression == 0 ? kUncompressed
                    : s->motionJpeg  ? kMotionJpeg
                                     : std::string(reinterpret_cast<const char*>(&compression), 4);
    return s;
}

void ReadFrame(Session& s, int32_t index, TavoImage& image) {
    Require(!s.writing && index >= 0 && static_cast<std::size_t>(index) < s.frames.size(), kTavoErrorAVIFrame);
    const Frame& frame = s.frames[static_cast<std::size_t>(index)];
    if (s.motionJpeg) {
        TavoImage scratch;
        scratch.border = image.border;
        Decoded decoded;
        decoded.image = &scratch;
        try {
            DecodeJPEG({s.bytes.data() + frame.offset, frame.size}, decoded);
        } catch (const Failure&) {
            Raise(kTavoErrorAVIFrame);
        }
        CopyImage(image, scratch);
        return;
    }
    ByteReader header(s.format);
    header.Skip(16);
    Require(header.U32() == 0, kTavoErrorAVIFilter);
    // The frame as a BMP file: a file header, the stream's format, the frame's rows.
    ByteWriter file;
    file.Text("BM");
    file.U32(static_cast<uint32_t>(14 + s.format.size() + frame.size));
    file.U32(0);
    file.U32(static_cast<uint32_t>(14 + s.format.size()));
    file.Append(s.format);
    file.Append({s.bytes.data() + frame.offset, frame.size});
    TavoImage scratch;
    scratch.border = image.border;
    Decoded decoded;
    decoded.image = &scratch;
    try {
        DecodeBMP(file.Bytes(), decoded);
    } catch (const Failure&) {
        Raise(kTavoErrorAVIFrame);
    }
    CopyImage(image, scratch);
}

// Writing: the whole file is made at closing and then takes the place of any old one.
std::vector<uint8_t> Finish(const Session& s) {
    ByteWriter strf;
    strf.Append(s.format);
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
    const uint32_t frameBytes = s.frames.empty() ? 0 : s.frames[0].size;
    const uint32_t count = static_cast<uint32_t>(s.frames.size());
    out.Text("RIFF");
    out.U32(0);
    out.Text("AVI ");
    const std::size_t hdrl = startList("hdrl");
    ByteWriter avih;
    for (uint32_t v :
         {s.framesPerSecond > 0 ? 1000000u / s.framesPerSecond : 0u, frameBytes * s.framesPerSecond, 0u,
          0x10u /* has an index */, count, 0u, 1u, frameBytes, uint32_t(s.width), uint32_t(s.height), 0u, 0u, 0u, 0u})
        avih.U32(v);
    chunk("avih", avih.Bytes());
    const std::size_t strl = startList("strl");
    ByteWriter strh;
    const char* frameId = s.motionJpeg ? "00dc" : "00db";
    strh.Text("vids");
    strh.Text(s.motionJpeg ? "MJPG" : "DIB ");
    for (uint32_t v : {0u, 0u, 0u, 1u, uint32_t(s.framesPerSecond), 0u, count, frameBytes, 0xFFFFFFFFu, 0u})
        strh.U32(v);
    for (uint16_t v : {uint16_t(0), uint16_t(0), uint16_t(s.width), uint16_t(s.height)}) strh.U16(v);
    chunk("strh", strh.Bytes());
    chunk("strf", strf.Bytes());
    endList(strl);
    if (s.hasData) {
        ByteWriter junk;
        junk.Text("RKAV");
        junk.U32(static_cast<uint32_t>(s.maxDataSize));
        chunk("JUNK", junk.Bytes());
    }
    endList(hdrl);
    const std::size_t movi = startList("movi");
    const std::size_t moviStart = movi + 4;  // offsets in the index count from the list type
    std::vector<std::pair<uint32_t, uint32_t>> index;
    for (const Frame& frame : s.frames) {
        index.emplace_back(static_cast<uint32_t>(out.Size() - moviStart), frame.size);
        chunk(frameId, {s.bytes.data() + frame.offset, frame.size});
        if (frame.hasData) {
            ByteWriter junk;
            junk.Text("RKDT");
            junk.U32(frame.flattened);
            junk.Append({s.bytes.data() + frame.dataOffset, frame.dataSize});
            chunk("JUNK", junk.Bytes());
        }
    }
    endList(movi);
    ByteWriter idx1;
    for (const auto& [offset, size] : index) {
        idx1.Text(frameId);
        idx1.U32(0x10);  // a key frame
        idx1.U32(offset);
        idx1.U32(size);
    }
    chunk("idx1", idx1.Bytes());
    out.PutU32At(4, static_cast<uint32_t>(out.Size() - 8));
    return std::move(out.Bytes());
}

void WriteFrame(Session& s, const TavoImage& image, std::span<const uint8_t> data, int32_t flattened) {
    Require(s.writing, kTavoErrorAVISession);
    Require(image.type == kTavoImageU8 || image.type == kTavoImageRGB32, kTavoErrorFileTypeNotSupported);
    Require(image.width > 0 && image.height > 0, kTavoErrorInvalidParameter);
    Require(data.size() <= static_cast<std::size_t>(s.maxDataSize), kTavoErrorAVIData);
    if (s.frames.empty()) {
        s.type = image.type;
        s.width = image.width;
        s.height = image.height;
    }
    Require(image.type == s.type, kTavoErrorImageTypesIncompatible);
    Require(image.width == s.width && image.height == s.height, kTavoErrorImageSizesDiffer);
    std::vector<uint8_t> file;
    uint32_t pixels = 0;  // where the frame's bytes start in `file`
    if (s.motionJpeg) {
        file = EncodeJPEG(image, s.quality);
        if (s.format.empty()) {
            ByteWriter header;
            const uint16_t bits = image.type == kTavoImageU8 ? 8 : 24;
            for (uint32_t v : {40u, uint32_t(image.width), uint32_t(image.height)}) header.U32(v);
            header.U16(1);
            header.U16(bits);
            header.U32(FourCC("MJPG"));
            header.U32(static_cast<uint32_t>(image.width) * image.height * bits / 8);
            for (int k = 0; k < 4; ++k) header.U32(0);
            s.format = std::move(header.Bytes());
        }
    } else {
        file = EncodeBMP(image, false, {});
        ByteReader bmp(file);
        bmp.Skip(10);
        pixels = bmp.U32();
        if (s.format.empty()) s.format.assign(file.begin() + 14, file.begin() + pixels);
    }
    Require(s.bytes.size() + file.size() + data.size() <= kMaxFileBytes, kTavoErrorFileTooLarge);
    Frame frame;
    frame.offset = s.bytes.size();
    frame.size = static_cast<uint32_t>(file.size() - pixels);
    s.bytes.insert(s.bytes.end(), file.begin() + pixels, file.end());
    if (!data.empty() || s.hasData) {
        frame.hasData = !data.empty();
        frame.dataOffset = s.bytes.size();
        frame.dataSize = static_cast<uint32_t>(data.size());
        frame.flattened = flattened ? 1 : 0;
        s.bytes.insert(s.bytes.end(), data.begin(), data.end());
    }
    s.frames.push_back(frame);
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
        // The file must be writable now, not only at closing.
        const std::string probe = std::string(path) + ".rktavo-new";
        HANDLE file =
            CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        hv::Require(file != INVALID_HANDLE_VALUE, kTavoErrorFileWrite);
        CloseHandle(file);
        DeleteFileA(probe.c_str());
        auto session = std::make_unique<hv::Session>();
        session->writing = true;
        session->path = path;
        session->framesPerSecond = framesPerSecond;
        session->maxDataSize = maxDataSize;
        session->hasData = maxDataSize > 0;
        session->motionJpeg = motionJpeg;
        session->quality = std::min(quality, 1000);
        session->filterName = motionJpeg ? hv::kMotionJpeg : hv::kUncompressed;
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
        if (closed->writing) hv::WriteWholeFile(closed->path.c_str(), hv::Finish(*closed));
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
        if (flattened) *flattened = frame.hasData ? static_cast<int32_t>(frame.flattened) : 0;
        if (!frame.hasData) {
            *size = 0;
            return 1;
        }
        hv::Require(frame.dataSize <= *size, kTavoErrorAVIData);
        std::memcpy(data, s.bytes.data() + frame.dataOffset, frame.dataSize);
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
