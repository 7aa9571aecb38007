// AVI sessions through COM as clients use them: files laid out as other programs write them, files cut
// short, and what a writing session leaves on disk while it runs and after it.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/vision/core/files/files_folder.h"
#include "tests/vision/core/vision_fixture.h"

using namespace test;
using namespace vision_test;

namespace {

constexpr SCODE kNotSupported = 0x800A7939;  // "File data type not supported"
constexpr SCODE kAlreadyOpenForWriting = 0x800A792D;
constexpr SCODE kAccessDenied = 0x800A7931;
constexpr SCODE kBadOperation = 0x800A7938;
constexpr SCODE kNoFrame = 0x800A7AE1;

// The frames' pictures, whose truth the tests know: grey levels, and colours as OLE colours (red in
// the low byte).
int Grey(int x, int y, int k) { return (x + 2 * y + 37 * k) & 255; }
int Red(int x, int, int k) { return (x + 3 * k) & 255; }
int Green(int, int y, int k) { return (2 * y + 5 * k) & 255; }
int Blue(int x, int y, int k) { return (x ^ y ^ k) & 255; }
std::vector<double> Expected(bool colour, int width, int height, int k) {
    std::vector<double> values;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            values.push_back(colour ? Red(x, y, k) + 256.0 * Green(x, y, k) + 65536.0 * Blue(x, y, k) : Grey(x, y, k));
    return values;
}

using Bytes = std::vector<unsigned char>;
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
void U32(Bytes& out, uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<unsigned char>(v >> (8 * k)));
}
void U16(Bytes& out, uint16_t v) {
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}
void Text(Bytes& out, const char* four) { out.insert(out.end(), four, four + 4); }
Bytes Chunk(const char* id, const Bytes& body) {
    Bytes out;
    Text(out, id);
    U32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() & 1) out.push_back(0);
    return out;
}
Bytes List(const char* type, const Bytes& body) {
    Bytes inner;
    Text(inner, type);
    inner.insert(inner.end(), body.begin(), body.end());
    return Chunk("LIST", inner);
}

// An AVI of device-independent bitmaps as other programs lay it out.
struct Foreign {
    const char* name;
    int bits = 24;  // 8 (with a colour table), 24 or 32
    bool topDown = false;
    bool audioFirst = false;   // an audio stream before the video, its chunks between the frames
    bool secondVideo = false;  // another video stream after ours, of another size and other pictures
    bool records = false;      // each frame in a LIST rec
    enum { kNoIndex, kMoviIndex, kFileIndex } index = kMoviIndex;
    uint32_t rate = 25, scale = 1;
    long framesPerSecond = 25;  // as the session reports it
    bool colourTable = false;   // 8 bits: a table of colours, not of greys
    bool extension = false;     // the later frames in an AVIX extension of the RIFF, as large files hold them
    int repeated = -1;          // the frame stored as an empty chunk, which repeats the one before it
    int width = 9, height = 5, frames = 6;

    Bytes Frame(int width, int height, int k) const {
        const int stride = (width * bits + 31) / 32 * 4;
        Bytes rows(static_cast<std::size_t>(stride) * height, 0);
        for (int y = 0; y < height; ++y) {
            unsigned char* row = &rows[static_cast<std::size_t>(topDown ? y : height - 1 - y) * stride];
            for (int x = 0; x < width; ++x) {
                if (bits == 8) {
                    row[x] = static_cast<unsigned char>(Grey(x, y, k));
                } else {
                    unsigned char* pixel = row + x * bits / 8;
                    pixel[0] = static_cast<unsigned char>(Blue(x, y, k));
                    pixel[1] = static_cast<unsigned char>(Green(x, y, k));
                    pixel[2] = static_cast<unsigned char>(Red(x, y, k));
                    if (bits == 32) pixel[3] = 0xFF;
                }
            }
        }
        return rows;
    }
    Bytes VideoList(int width, int height) const {
        Bytes strh;
        Text(strh, "vids");
        Text(strh, "DIB ");
        for (uint32_t v : {0u, 0u, 0u, scale, rate, 0u, uint32_t(frames), 0u, 0xFFFFFFFFu, 0u}) U32(strh, v);
        for (uint16_t v : {uint16_t(0), uint16_t(0), uint16_t(width), uint16_t(height)}) U16(strh, v);
        Bytes strf;
        for (uint32_t v : {40u, uint32_t(width), uint32_t(topDown ? -height : height)}) U32(strf, v);
        U16(strf, 1);
        U16(strf, static_cast<uint16_t>(bits));
        for (uint32_t v : {0u, 0u, 0u, 0u, bits == 8 ? 256u : 0u, 0u}) U32(strf, v);
        if (bits == 8)
            for (int i = 0; i < 256; ++i)
                for (int c : {colourTable ? i * 7 : i, colourTable ? i * 3 : i, i, 0})
                    strf.push_back(static_cast<unsigned char>(c));
        return List("strl", Chunk("strh", strh) + Chunk("strf", strf));
    }
    Bytes File() const {
        const std::string video = audioFirst ? "01db" : "00db";
        const std::string other = audioFirst ? "02db" : "01db";
        Bytes header;
        for (uint32_t v :
             {1000000u * scale / rate, 0u, 0u, index == kNoIndex ? 0u : 0x10u, uint32_t(frames), 0u,
              uint32_t(1 + audioFirst + secondVideo), 0u, uint32_t(width), uint32_t(height), 0u, 0u, 0u, 0u})
            U32(header, v);
        Bytes strls;
        if (audioFirst) {
            Bytes strh;
            Text(strh, "auds");
            for (uint32_t v : {0u, 0u, 0u, 0u, 1u, 8000u, 0u, uint32_t(frames) * 320, 0u, 0xFFFFFFFFu, 1u, 0u, 0u})
                U32(strh, v);
            Bytes strf;
            for (uint16_t v : {1, 1}) U16(strf, v);
            for (uint32_t v : {8000u, 8000u}) U32(strf, v);
            for (uint16_t v : {1, 8}) U16(strf, v);
            strls = List("strl", Chunk("strh", strh) + Chunk("strf", strf));
        }
        strls = strls + VideoList(width, height);
        if (secondVideo) strls = strls + VideoList(width + 2, height + 1);
        const Bytes hdrl = List("hdrl", Chunk("avih", header) + strls);
        // The movi list's chunks, with where each lies from the list's type.
        Bytes items;
        std::vector<std::pair<std::string, std::pair<uint32_t, uint32_t>>> entries;
        auto add = [&](const std::string& id, const Bytes& body) {
            entries.push_back({id, {uint32_t(4 + items.size()), uint32_t(body.size())}});
            items = items + Chunk(id.c_str(), body);
        };
        Bytes later;
        for (int k = 0; k < frames; ++k) {
            if (extension && k >= frames / 2) {
                later = later + Chunk(video.c_str(), Frame(width, height, k));
                continue;
            }
            if (audioFirst) add("00wb", Bytes(320, 0x80));
            if (k == repeated) {
                add(video, {});
            } else if (records) {
                const Bytes inner = Chunk(video.c_str(), Frame(width, height, k));
                entries.push_back({video, {uint32_t(4 + items.size() + 12), uint32_t(inner.size() - 8)}});
                items = items + List("rec ", inner);
            } else {
                add(video, Frame(width, height, k));
            }
            if (secondVideo) add(other, Frame(width + 2, height + 1, k + 100));
        }
        const Bytes movi = List("movi", items);
        Bytes body;
        Text(body, "AVI ");
        body = body + hdrl;
        const uint32_t moviAt = static_cast<uint32_t>(8 + body.size() + 8);  // of the list type in the file
        body = body + movi;
        if (index != kNoIndex) {
            Bytes idx1;
            for (const auto& [id, place] : entries) {
                Text(idx1, id.c_str());
                U32(idx1, 0x10);
                U32(idx1, place.first + (index == kFileIndex ? moviAt : 0));
                U32(idx1, place.second);
            }
            body = body + Chunk("idx1", idx1);
        }
        Bytes file;
        Text(file, "RIFF");
        U32(file, static_cast<uint32_t>(body.size()));
        file = file + body;
        if (extension) {
            Bytes more;
            Text(more, "AVIX");
            more = more + List("movi", later);
            Text(file, "RIFF");
            U32(file, static_cast<uint32_t>(more.size()));
            file = file + more;
        }
        return file;
    }
};

class Avi : public VisionTest {
  protected:
    TestFolder folder;
    ComPtr<IDispatch> Session() { return AsObject(Call(vision.Get(), "CreateRkTavoAVISession")); }
    std::vector<double> Pixels(IDispatch* image) { return Elements(Call(image, "ImageToArray")); }
    ComPtr<IDispatch> Picture(bool colour, int width, int height, int k) {
        return MakeImage(colour ? 4 : 0, width, height, Expected(colour, width, height, k));
    }
    // Writes `frames` pictures of 16 x 8 and closes the session.
    void WriteMovie(const std::string& path, bool colour, int frames, const char* filter = nullptr) {
        ComPtr<IDispatch> writer = Session();
        if (filter)
            Call(writer.Get(), "Create", {path.c_str(), Variant(25L), Variant(0L), filter});
        else
            Call(writer.Get(), "Create", {path.c_str()});
        for (int k = 0; k < frames; ++k) Call(writer.Get(), "WriteFrame", {Variant(Picture(colour, 16, 8, k).Get())});
        Call(writer.Get(), "Close");
    }
};

TEST_F(Avi, FilesOfOtherProgramsGiveTheirVideoStreamsFramesWhereverTheyLie) {
    std::vector<Foreign> cases = {
        {"plain"},
        {"top-down 24 bits", 24, true},
        {"top-down 8 bits", 8, true},
        {"top-down 32 bits", 32, true},
        {"audio first", 24, false, true},
        {"audio first, top-down, records", 8, true, true, false, true},
        {"two video streams", 24, false, false, true},
        {"audio, then two video streams", 32, false, true, true},
        {"records", 24, false, false, false, true},
        {"no index", 24, false, false, false, false, Foreign::kNoIndex},
        {"index from the file's start", 24, false, true, false, false, Foreign::kFileIndex},
        {"30000/1001", 24, false, false, false, false, Foreign::kMoviIndex, 30000, 1001, 30},
        {"50/2", 8, false, false, false, false, Foreign::kMoviIndex, 50, 2, 25},
        {"15/2", 8, false, false, false, false, Foreign::kMoviIndex, 15, 2, 8},
    };
    cases.push_back({"an extension of the RIFF"});
    cases.back().extension = true;
    cases.push_back({"an empty frame chunk", 8});
    cases.back().repeated = 3;
    for (const Foreign& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder / "foreign.avi";
        TestFolder::Write(path, c.File());
        ComPtr<IDispatch> session = Session();
        Call(session.Get(), "Open", {path.c_str()});
        EXPECT_EQ(Get(session.Get(), "Width").Long(), c.width);
        EXPECT_EQ(Get(session.Get(), "Height").Long(), c.height);
        EXPECT_EQ(Get(session.Get(), "ImageType").Long(), c.bits == 8 ? 0 : 4);
        EXPECT_EQ(Get(session.Get(), "NumFrames").Long(), c.frames);
        EXPECT_EQ(Get(session.Get(), "FramesPerSecond").Long(), c.framesPerSecond);
        for (int k = 1; k <= c.frames; ++k) {
            ComPtr<IDispatch> image = NewImage();
            Call(session.Get(), "ReadFrame", {Variant(image.Get()), Variant(long{k})});
            EXPECT_EQ(Get(image.Get(), "Width").Long(), c.width);
            const int picture = k - 1 == c.repeated ? k - 2 : k - 1;
            EXPECT_EQ(Pixels(image.Get()), Expected(c.bits != 8, c.width, c.height, picture)) << "frame " << k;
        }
        EXPECT_EQ(Try(session.Get(), "ReadFrame", {Variant(NewImage().Get()), Variant(long{c.frames + 1})}).scode,
                  kNoFrame);
        Call(session.Get(), "Close");
    }
}

// A session has no colour table to give its frames: a file whose frames index colours is refused
// rather than read as the grey levels of its indices.
TEST_F(Avi, FramesOfIndexedColoursAreRefusedNotReadAsGrey) {
    Foreign colours{"colour table", 8};
    colours.colourTable = true;
    const std::string path = folder / "palette.avi";
    TestFolder::Write(path, colours.File());
    ComPtr<IDispatch> session = Session();
    Call(session.Get(), "Open", {path.c_str()});
    EXPECT_EQ(Get(session.Get(), "NumFrames").Long(), 6);
    ComPtr<IDispatch> image = NewImage();
    EXPECT_EQ(Try(session.Get(), "ReadFrame", {Variant(image.Get()), Variant(1L)}).scode, kNotSupported);
    Call(session.Get(), "Close");
}

// Motion JPEG frames are as grey or as colourful as their streams, whatever the header says of their
// depth (other programs write 24 bits for grey streams too).
TEST_F(Avi, TheTypeOfMotionJpegFramesIsTheirStreamsNotTheHeaders) {
    const std::string path = folder / "grey.avi";
    WriteMovie(path, false, 2, "Motion JPEG");
    Bytes bytes = TestFolder::Bytes(path);
    const std::string text(bytes.begin(), bytes.end());
    const std::size_t strf = text.find("strf");
    ASSERT_NE(strf, std::string::npos);
    ASSERT_EQ(bytes[strf + 8 + 14], 8);
    bytes[strf + 8 + 14] = 24;
    TestFolder::Write(path, bytes);
    ComPtr<IDispatch> session = Session();
    Call(session.Get(), "Open", {path.c_str()});
    EXPECT_EQ(Get(session.Get(), "ImageType").Long(), 0);
    ComPtr<IDispatch> image = NewImage(4);
    Call(session.Get(), "ReadFrame", {Variant(image.Get()), Variant(2L)});
    EXPECT_EQ(Get(image.Get(), "Type").Long(), 0);
    Call(session.Get(), "Close");
}

// Whatever is cut from the end of a file, the whole frames before the cut are read.
TEST_F(Avi, AFileCutShortGivesTheFramesBeforeTheCut) {
    for (const char* filter : {"Uncompressed", "Motion JPEG"}) {
        SCOPED_TRACE(filter);
        const std::string path = folder / "whole.avi";
        WriteMovie(path, true, 10, filter);
        const Bytes whole = TestFolder::Bytes(path);
        // Where each frame chunk of the movi list ends.
        std::vector<std::size_t> ends;
        const std::string text(whole.begin(), whole.end());
        for (std::size_t at = text.find("movi") + 4; at + 8 <= whole.size() && text.compare(at, 4, "idx1") != 0;) {
            uint32_t size;
            std::memcpy(&size, &whole[at + 4], 4);
            if (text.compare(at, 3, "00d") == 0) ends.push_back(at + 8 + size);
            at += 8 + size + (size & 1);
        }
        ASSERT_GE(ends.size(), 10u);
        for (int kept : {0, 4, 9}) {
            SCOPED_TRACE(kept);
            const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(ends[kept] - 3));
            TestFolder::Write(folder / "cut.avi", cut);
            ComPtr<IDispatch> session = Session();
            Call(session.Get(), "Open", {(folder / "cut.avi").c_str()});
            EXPECT_EQ(Get(session.Get(), "NumFrames").Long(), kept);
            EXPECT_EQ(Get(session.Get(), "Width").Long(), 16);
            for (int k = 1; k <= kept; ++k) {
                ComPtr<IDispatch> image = NewImage(4);
                Call(session.Get(), "ReadFrame", {Variant(image.Get()), Variant(long{k})});
                const std::vector<double> expected = Expected(true, 16, 8, k - 1), read = Pixels(image.Get());
                ASSERT_EQ(read.size(), expected.size());
                if (std::strcmp(filter, "Uncompressed") == 0) {
                    EXPECT_EQ(read, expected) << "frame " << k;
                }
            }
            EXPECT_EQ(Try(session.Get(), "ReadFrame", {Variant(NewImage().Get()), Variant(long{kept + 1})}).scode,
                      kNoFrame);
            Call(session.Get(), "Close");
        }
    }
    // Only the header is left: nothing to read.
    const Bytes whole = TestFolder::Bytes(folder / "whole.avi");
    TestFolder::Write(folder / "head.avi", Bytes(whole.begin(), whole.begin() + 100));
    EXPECT_EQ(Try(Session().Get(), "Open", {(folder / "head.avi").c_str()}).hr, DISP_E_EXCEPTION);
}

// Frames reach the file as they are written, so that a session that never closes still leaves them,
// and a session closed without frames leaves a file that opens.
TEST_F(Avi, AWritingSessionPutsEachFrameInTheFileAsItComes) {
    const std::string path = folder / "live.avi";
    ComPtr<IDispatch> writer = Session();
    Call(writer.Get(), "Create", {path.c_str()});
    std::size_t before = TestFolder::Bytes(path).size();
    for (int k = 0; k < 3; ++k) {
        Call(writer.Get(), "WriteFrame", {Variant(Picture(false, 16, 8, k).Get())});
        const std::size_t now = TestFolder::Bytes(path).size();
        EXPECT_GE(now, before + 16 * 8) << "frame " << k;
        before = now;
    }
    // What is on disk now, as a session that never closes would leave it.
    TestFolder::Write(folder / "unfinished.avi", TestFolder::Bytes(path));
    Call(writer.Get(), "Close");
    ComPtr<IDispatch> reader = Session();
    for (const char* name : {"live.avi", "unfinished.avi"}) {
        SCOPED_TRACE(name);
        Call(reader.Get(), "Open", {(folder / name).c_str()});
        EXPECT_EQ(Get(reader.Get(), "NumFrames").Long(), 3);
        ComPtr<IDispatch> image = NewImage();
        Call(reader.Get(), "ReadFrame", {Variant(image.Get()), Variant(3L)});
        EXPECT_EQ(Pixels(image.Get()), Expected(false, 16, 8, 2));
        Call(reader.Get(), "Close");
    }
    // No frame at all, or only refused ones.
    for (bool refused : {false, true}) {
        SCOPED_TRACE(refused);
        ComPtr<IDispatch> empty = Session();
        Call(empty.Get(), "Create", {(folder / "empty.avi").c_str(), Variant(12L)});
        if (refused) {
            EXPECT_EQ(Try(empty.Get(), "WriteFrame", {Variant(MakeImage(5, 2, 2, {1, 2, 3, 4}).Get())}).scode,
                      kNotSupported);
        }
        Call(empty.Get(), "Close");
        Call(reader.Get(), "Open", {(folder / "empty.avi").c_str()});
        EXPECT_EQ(Get(reader.Get(), "NumFrames").Long(), 0);
        EXPECT_EQ(Get(reader.Get(), "Width").Long(), 0);
        EXPECT_EQ(Get(reader.Get(), "FramesPerSecond").Long(), 12);
        EXPECT_EQ(Try(reader.Get(), "ReadFrame", {Variant(NewImage().Get()), Variant(1L)}).scode, kNoFrame);
        Call(reader.Get(), "Close");
    }
}

// One file, one writer: a second session cannot write or read it while the first writes, nor write it
// while another reads it, and no session loses frames that it was told it wrote.
TEST_F(Avi, AFileBeingWrittenIsNobodyElses) {
    const std::string path = folder / "one.avi";
    ComPtr<IDispatch> first = Session(), second = Session();
    Call(first.Get(), "Create", {path.c_str()});
    for (int k = 0; k < 4; ++k) Call(first.Get(), "WriteFrame", {Variant(Picture(false, 16, 8, k).Get())});
    EXPECT_EQ(Try(second.Get(), "Create", {path.c_str()}).scode, kAlreadyOpenForWriting);
    EXPECT_EQ(Try(second.Get(), "Open", {path.c_str()}).scode, kAlreadyOpenForWriting);
    Call(first.Get(), "WriteFrame", {Variant(Picture(false, 16, 8, 4).Get())});
    Call(first.Get(), "Close");
    Call(second.Get(), "Open", {path.c_str()});
    EXPECT_EQ(Try(first.Get(), "Create", {path.c_str()}).scode, kAccessDenied);
    EXPECT_EQ(Get(second.Get(), "NumFrames").Long(), 5);
    for (long k = 1; k <= 5; ++k) {
        ComPtr<IDispatch> image = NewImage();
        Call(second.Get(), "ReadFrame", {Variant(image.Get()), Variant(k)});
        EXPECT_EQ(Pixels(image.Get()), Expected(false, 16, 8, static_cast<int>(k - 1)));
    }
    // The file may still be deleted, and the session reads on.
    EXPECT_TRUE(DeleteFileA(path.c_str()));
    ComPtr<IDispatch> last = NewImage();
    Call(second.Get(), "ReadFrame", {Variant(last.Get()), Variant(5L)});
    EXPECT_EQ(Pixels(last.Get()), Expected(false, 16, 8, 4));
    // A session does what its mode allows and says so otherwise.
    EXPECT_EQ(Try(second.Get(), "WriteFrame", {Variant(Picture(false, 16, 8, 0).Get())}).scode, kBadOperation);
    Call(second.Get(), "Close");
    Call(first.Get(), "Create", {path.c_str()});
    EXPECT_EQ(Try(first.Get(), "ReadFrame", {Variant(NewImage().Get()), Variant(1L)}).scode, kBadOperation);
    Call(first.Get(), "Close");
}

}  // namespace
