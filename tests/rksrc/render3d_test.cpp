// The 3D images through the drawing core: models, tiles, frames, the cache and the transfer, with
// Mesa's real offscreen renderer. Every expectation is about pixels that a person would see.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "rksrc/rkui3D/Pellavo/images3d.h"
#include "rksrc/rkui3D/Pellavo/mesa_binding.h"
#include "rksrc/rkui3D/Pellavo/render.h"
#include "rksrc/rkuicore/builtin_images.h"
#include "tests/rksrc/canvas.h"

using namespace rkui;
using namespace test;

namespace {

constexpr int kFrameImage = 428;   // a shaded frame of the 3D table
constexpr int kViewerFrame = 450;  // the viewer's default frame
constexpr COLORREF kSteel = RGB(90, 120, 200);

int Brightness(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c); }

void Draw(Canvas& canvas, int id, const RECT& rect, OLE_COLOR color, OLE_COLOR fill = 0xFFFFFF) {
    Drawable drawable = On(canvas.dc());
    DrawBuiltinImage(id, drawable.get(), &rect, &color, &fill, 0, 0);
}

// A PNG of the canvas, for a person to look at.
void WritePng(const Canvas& canvas, const char* path) {
    const int w = canvas.width(), h = canvas.height();
    std::vector<unsigned char> raw;
    raw.reserve(static_cast<size_t>(w * 3 + 1) * h);
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);
        for (int x = 0; x < w; ++x) {
            const COLORREF c = canvas.At(x, y);
            raw.insert(raw.end(), {GetRValue(c), GetGValue(c), GetBValue(c)});
        }
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> packed(packedSize);
    compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6);
    packed.resize(packedSize);
    std::FILE* out = std::fopen(path, "wb");
    ASSERT_NE(out, nullptr);
    const auto be32 = [](std::vector<unsigned char>& v, uint32_t n) {
        v.insert(v.end(), {static_cast<unsigned char>(n >> 24), static_cast<unsigned char>(n >> 16),
                           static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(n)});
    };
    const auto chunk = [&](const char* type, const std::vector<unsigned char>& data) {
        std::vector<unsigned char> bytes;
        be32(bytes, static_cast<uint32_t>(data.size()));
        bytes.insert(bytes.end(), type, type + 4);
        if (!data.empty()) bytes.insert(bytes.end(), data.begin(), data.end());
        be32(bytes, static_cast<uint32_t>(crc32(0, bytes.data() + 4, static_cast<uInt>(data.size() + 4))));
        std::fwrite(bytes.data(), 1, bytes.size(), out);
    };
    std::fwrite("\x89PNG\r\n\x1a\n", 1, 8, out);
    std::vector<unsigned char> header;
    be32(header, w);
    be32(header, h);
    header.insert(header.end(), {8, 2, 0, 0, 0});
    chunk("IHDR", header);
    chunk("IDAT", packed);
    chunk("IEND", {});
    std::fclose(out);
}

class Render3D : public ::testing::Test {
  protected:
    void SetUp() override { pellavo::ResetRenderer(nullptr); }
    void TearDown() override { pellavo::ResetRenderer(nullptr); }
};

TEST_F(Render3D, EveryModelResourceLoadsNormalisedIntoTheUnitSquare) {
    int loaded = 0;
    for (int index = 0; index < pellavo::kModelCount; ++index) {
        const pellavo::ModelInfo info = pellavo::DescribeModel(index);
        if (info.kind == 255) continue;
        ++loaded;
        EXPECT_GT(info.aspect, 0) << index;
        EXPECT_GT(info.kind == 0 ? info.patches : info.faces, 0u) << index;
    }
    // 28 resources, three of them serving two slots each.
    EXPECT_EQ(loaded, 31);
    EXPECT_EQ(pellavo::DescribeModel(6).kind, 255);   // a slot without a resource
    EXPECT_EQ(pellavo::DescribeModel(45).kind, 255);  // no such slot
    EXPECT_NEAR(pellavo::DescribeModel(0).lowestZ, 0.0f, 1e-5);
    EXPECT_GT(pellavo::DescribeModel(4).lowestZ, 0.1f);  // the raised button sits on its depth offset
}

TEST(Render3DTable, TheModelsAreInTheBuiltinTableFromLoadOn) {
    int filled = 0;
    for (const BuiltinImageEntry& entry : pellavo::Render3DImageTable()) filled += entry.handler != nullptr;
    EXPECT_EQ(filled, 161 - 66);
    EXPECT_EQ(GetBuiltinImageEntry(428).style, 0x040008u);
    EXPECT_EQ(GetBuiltinImageEntry(409).handler, nullptr);
    EXPECT_EQ(GetBuiltinImageKind(406), 2);
    for (int id : {407, 435, 436, 545, 546}) EXPECT_EQ(GetBuiltinImageKind(id), 4) << id;
}

TEST_F(Render3D, PatchReaderScalesAndNormalises) {
    // One bicubic patch over x in [-50, 50] and y in [-25, 25], lowest z 10.
    std::vector<uint8_t> bytes;
    const auto put = [&](const void* p, size_t n) {
        bytes.insert(bytes.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
    };
    const uint32_t count = 1, type = 0;
    put(&count, 4);
    put(&type, 4);
    for (int k = 0; k < 16; ++k) {
        const float xyz[3] = {-5000.0f + 10000.0f * (k % 4) / 3, -2500.0f + 5000.0f * (k / 4) / 3, 1000.0f + k};
        put(xyz, sizeof(xyz));
    }
    pellavo::PatchSet set;
    float aspect = 0;
    ASSERT_TRUE(pellavo::ReadPatchBytes(bytes.data(), bytes.size(), &set, &aspect, 0));
    EXPECT_FLOAT_EQ(aspect, 2.0f);
    EXPECT_FLOAT_EQ(set.patches[0].x[0], -1.0f);
    EXPECT_FLOAT_EQ(set.patches[0].y[15], 0.5f);
    EXPECT_FLOAT_EQ(set.patches[0].z[0], 0.0f);
    // A count that the bytes cannot hold, and a short patch, are refused.
    bytes[0] = 0xFF;
    EXPECT_FALSE(pellavo::ReadPatchBytes(bytes.data(), bytes.size(), &set, &aspect, 0));
    bytes[0] = 1;
    EXPECT_FALSE(pellavo::ReadPatchBytes(bytes.data(), bytes.size() - 4, &set, &aspect, 0));
}

// A 3DS resource of two triangles sharing the edge (0, 2), with the given smoothing groups.
std::vector<uint8_t> TwoFaceMesh(uint32_t group1, uint32_t group2, bool withGroups) {
    const auto chunk = [](uint16_t id, const std::vector<uint8_t>& payload) {
        const uint32_t length = static_cast<uint32_t>(payload.size() + 6);
        std::vector<uint8_t> out{static_cast<uint8_t>(id),           static_cast<uint8_t>(id >> 8),
                                 static_cast<uint8_t>(length),       static_cast<uint8_t>(length >> 8),
                                 static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 24)};
        for (uint8_t b : payload) out.push_back(b);
        return out;
    };
    const auto bytes = [](const void* p, size_t n) {
        return std::vector<uint8_t>(static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
    };
    const auto join = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const uint16_t vertexCount = 4;
    const float vertices[12] = {0, 0, 0, 100, 0, 0, 100, 100, 0, 0, 100, 0};
    const uint16_t faceCount = 2;
    const uint16_t faces[8] = {0, 1, 2, 0, 0, 2, 3, 0};
    const uint32_t groups[2] = {group1, group2};
    std::vector<uint8_t> faceList = join(bytes(&faceCount, 2), bytes(faces, sizeof(faces)));
    if (withGroups) faceList = join(faceList, chunk(0x4150, bytes(groups, sizeof(groups))));
    const std::vector<uint8_t> mesh =
        chunk(0x4100, join(join(chunk(0x4110, join(bytes(&vertexCount, 2), bytes(vertices, sizeof(vertices)))),
                                chunk(0xAFFF, std::vector<uint8_t>(10, 0x41))),
                           chunk(0x4120, faceList)));
    const std::vector<uint8_t> object = chunk(0x4000, join(bytes("part", 5), mesh));
    return chunk(0x4D4D, join(chunk(0x3D3D, object), chunk(0xB000, std::vector<uint8_t>(7, 0x10))));
}

TEST_F(Render3D, MeshReaderReversesWindingAndSplitsSmoothingGroups) {
    struct Case {
        uint32_t group1, group2;
        bool withGroups;
        size_t vertices;
    };
    // Vertices 0 and 2 are shared: masks with no common bit give each of them a copy.
    for (const Case& c : {Case{1, 2, true, 6}, Case{1, 3, true, 4}, Case{0, 0, false, 4}, Case{0, 1, true, 6}}) {
        const std::vector<uint8_t> data = TwoFaceMesh(c.group1, c.group2, c.withGroups);
        pellavo::Mesh mesh;
        float aspect = 0;
        ASSERT_TRUE(pellavo::Read3dsBytes(data.data(), data.size(), &mesh, &aspect));
        EXPECT_EQ(mesh.positions.size() / 3, c.vertices) << c.group1 << "," << c.group2;
        EXPECT_EQ(mesh.faces[1], 2);  // (0, 1, 2) is kept as (0, 2, 1)
        EXPECT_EQ(mesh.faces[2], 1);
        EXPECT_FLOAT_EQ(aspect, 1.0f);
        // Front faces wind clockwise towards the viewer, so every normal points at +z.
        for (size_t v = 0; v < mesh.normals.size() / 3; ++v) EXPECT_NEAR(mesh.normals[v * 3 + 2], 1.0f, 1e-5);
    }
    // A face that names a vertex the list does not have is refused.
    std::vector<uint8_t> data = TwoFaceMesh(1, 1, false);
    data[data.size() - 13 - 8] = 9;
    pellavo::Mesh mesh;
    float aspect = 0;
    EXPECT_FALSE(pellavo::Read3dsBytes(data.data(), data.size(), &mesh, &aspect));
}

TEST(MesaPath, SharedFolderValueMustBeATerminatedNonEmptyString) {
    struct Case {
        DWORD type;
        std::string value;
        const char* path;
    };
    const Case cases[] = {
        {REG_SZ, std::string("C:\\Shared", 10), "C:\\Shared\\Mesa\\mesa.dll"},
        {REG_SZ, std::string("C:\\Shared\\", 11), "C:\\Shared\\Mesa\\mesa.dll"},
        {REG_EXPAND_SZ, std::string("C:\\Shared", 10), ""},
        {REG_SZ, std::string("", 1), ""},
        {REG_SZ, std::string("C:\\Shared"), ""},  // no terminator within the value
        {REG_SZ, std::string(), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pellavo::SharedMesaPath(c.type, c.value.data(), static_cast<DWORD>(c.value.size())), c.path)
            << c.value;
}

TEST_F(Render3D, DefaultFrameIsShadedLighterAtTopLeftAndHasNoSeam) {
    Canvas canvas(1000, 600);
    canvas.Clear(0xFFFFFF);
    Draw(canvas, kFrameImage, RECT{0, 0, 1000, 600}, kSteel);
    WritePng(canvas, "frame_1000x600.png");
    // Covered all over, in shades of its colour.
    EXPECT_EQ(CountColor(canvas, 0xFFFFFF), 0);
    const COLORREF middle = canvas.At(500, 300);
    EXPECT_GT(GetBValue(middle), GetRValue(middle));
    // The top and left bevels are lit, the bottom and right ones in shade.
    EXPECT_GT(Brightness(canvas.At(1, 300)), Brightness(canvas.At(998, 300)));
    EXPECT_GT(Brightness(canvas.At(500, 1)), Brightness(canvas.At(500, 598)));
    // No seam: the middle is one colour across the tiles, and every row and column of a bevel is the
    // same all along it.
    for (int x = 10; x < 990; x += 7) ASSERT_EQ(canvas.At(x, 300), middle) << x;
    for (int y = 10; y < 590; y += 7) ASSERT_EQ(canvas.At(500, y), middle) << y;
    for (int k = 0; k < 4; ++k) {
        for (int x = 10; x < 990; ++x) ASSERT_EQ(canvas.At(x, k), canvas.At(10, k)) << x << "," << k;
        for (int y = 10; y < 590; ++y) ASSERT_EQ(canvas.At(k, y), canvas.At(k, 10)) << y << "," << k;
    }
}

TEST_F(Render3D, SecondPaintRendersNothingAnew) {
    Canvas canvas(300, 200);
    Draw(canvas, kFrameImage, RECT{0, 0, 300, 200}, kSteel);
    const pellavo::RenderCounters first = pellavo::GetRenderCounters();
    EXPECT_GT(first.scenes, 0);
    Canvas again(300, 200);
    Draw(again, kFrameImage, RECT{0, 0, 300, 200}, kSteel);
    const pellavo::RenderCounters second = pellavo::GetRenderCounters();
    EXPECT_EQ(second.scenes, first.scenes);
    EXPECT_GT(second.cacheHits, first.cacheHits);
    EXPECT_EQ(again.FirstDifference(canvas).x, -1);
}

TEST_F(Render3D, FrameInAMetafileLooksAsOnScreen) {
    Canvas screen(200, 120), played(200, 120);
    Draw(screen, kFrameImage, RECT{0, 0, 200, 120}, kSteel);
    ThroughMetafile(played, [](CDrawable* drawable) {
        const RECT rect{0, 0, 200, 120};
        const OLE_COLOR color = kSteel;
        DrawBuiltinImage(kFrameImage, drawable, &rect, &color, &color, 0, 0);
    });
    EXPECT_EQ(played.At(100, 60), screen.At(100, 60));
    EXPECT_EQ(played.At(1, 60), screen.At(1, 60));
    EXPECT_EQ(played.At(100, 118), screen.At(100, 118));
}

TEST_F(Render3D, WithoutMesaNothingIsDrawnAndNothingFails) {
    pellavo::ResetRenderer("no-such-folder\\mesa.dll");
    Canvas canvas(120, 80);
    Draw(canvas, kFrameImage, RECT{0, 0, 120, 80}, kSteel);
    Draw(canvas, 404, RECT{0, 0, 60, 60}, kSteel);
    Draw(canvas, 542, RECT{0, 0, 60, 60}, kSteel);
    EXPECT_EQ(CountColor(canvas, kWhite), 120 * 80);
}

TEST_F(Render3D, MesaIsTakenFromTheSharedFilesFolderFirst) {
    // A copy of the library in the shared-files folder's Mesa folder, named without a trailing backslash.
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string shared = std::string(temp) + "rk_shared_files";
    CreateDirectoryA(shared.c_str(), nullptr);
    CreateDirectoryA((shared + "\\Mesa").c_str(), nullptr);
    ASSERT_TRUE(CopyFileA("mesa.dll", (shared + "\\Mesa\\mesa.dll").c_str(), FALSE));
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Halvorn\\Common\\Installer", 0, nullptr, 0, KEY_WRITE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, "HVSHAREDDIR", 0, REG_SZ, reinterpret_cast<const BYTE*>(shared.c_str()),
                   static_cast<DWORD>(shared.size() + 1));
    pellavo::ResetRenderer(nullptr);
    Canvas canvas(60, 40);
    Draw(canvas, kFrameImage, RECT{0, 0, 60, 40}, kSteel);
    EXPECT_EQ(CountColor(canvas, kWhite), 0);
    EXPECT_NE(pellavo::BoundMesaPath().find("rk_shared_files\\Mesa\\mesa.dll"), std::string::npos)
        << pellavo::BoundMesaPath();
    // Without the value the module's own folder serves.
    RegDeleteValueA(key, "HVSHAREDDIR");
    RegCloseKey(key);
    pellavo::ResetRenderer(nullptr);
    Draw(canvas, kFrameImage, RECT{0, 0, 60, 40}, kSteel);
    EXPECT_EQ(pellavo::BoundMesaPath().find("rk_shared_files"), std::string::npos);
    EXPECT_NE(pellavo::BoundMesaPath().find("mesa.dll"), std::string::npos);
    pellavo::ResetRenderer(nullptr);
    DeleteFileA((shared + "\\Mesa\\mesa.dll").c_str());
}

TEST_F(Render3D, LargeImagesAreTiledWithoutGrowingTheBuffer) {
    // 950 pixels make three columns; the knob is round and centred all the same.
    Canvas canvas(950, 950);
    Draw(canvas, 404, RECT{0, 0, 950, 950}, kSteel);
    EXPECT_EQ(canvas.At(2, 2), kWhite);  // a corner outside the round knob
    EXPECT_NE(canvas.At(475, 475), kWhite);
    EXPECT_NE(canvas.At(316, 475), kWhite);  // across the first tile border
    EXPECT_NE(canvas.At(317, 475), kWhite);
}

TEST_F(Render3D, TranslucentFrameStripsMeetWithoutBlendingTwice) {
    // The box shadow is stretched from its border and blended onto the device in four strips; a
    // corner pixel lies in one strip only and ends as dark as the pixels along the edges.
    Canvas canvas(100, 100);
    Draw(canvas, 511, RECT{0, 0, 100, 100}, 0);
    const COLORREF corner = canvas.At(3, 3);
    EXPECT_NE(corner, kWhite);
    EXPECT_EQ(corner, canvas.At(3, 50));
    EXPECT_EQ(corner, canvas.At(50, 3));
    EXPECT_EQ(canvas.At(50, 50), kWhite);  // the middle lies under the box and is not drawn
}

TEST_F(Render3D, UncoveredPixelsKeepTheBackground) {
    constexpr COLORREF kBack = RGB(10, 200, 30);
    Canvas canvas(80, 80);
    canvas.Clear(kBack);
    Draw(canvas, 404, RECT{0, 0, 80, 80}, kSteel);
    EXPECT_EQ(canvas.At(1, 1), kBack);
    EXPECT_EQ(canvas.At(78, 78), kBack);
    EXPECT_NE(canvas.At(40, 40), kBack);
    // The knob's pole, where its turned patches meet in a point, is lit like its neighbourhood.
    EXPECT_NEAR(Brightness(canvas.At(40, 40)), Brightness(canvas.At(40, 37)), 40);
}

TEST_F(Render3D, AKnobCornerIsNotTakenForASmallKnob) {
    // The corner tile of a big knob and a whole small knob have the same tile size.
    Canvas big(600, 600), small(301, 301), alone(301, 301);
    Draw(big, 404, RECT{0, 0, 600, 600}, kSteel);
    Draw(small, 404, RECT{0, 0, 301, 301}, kSteel);
    pellavo::ResetRenderer(nullptr);
    Draw(alone, 404, RECT{0, 0, 301, 301}, kSteel);
    EXPECT_EQ(small.FirstDifference(alone).x, -1);
}

TEST_F(Render3D, HitTestsFollowTheRenderedPixels) {
    const RECT rect{0, 0, 100, 100};
    // Where the shadow colour mode draws, its hit test answers 2.
    Canvas shadow(100, 100);
    Draw(shadow, 417, rect, 0);
    POINT dark{-1, -1};
    for (int y = 0; y < 100 && dark.x < 0; ++y)
        for (int x = 0; x < 100 && dark.x < 0; ++x)
            if (shadow.At(x, y) != kWhite) dark = POINT{x, y};
    ASSERT_GE(dark.x, 0);

    Canvas canvas(100, 100);
    Drawable drawable = On(canvas.dc());
    const POINT centre{50, 50}, corner{2, 2}, outside{150, 50};
    EXPECT_TRUE(HitTestBuiltinImage(404, nullptr, &centre, &rect));
    EXPECT_FALSE(HitTestBuiltinImage(404, nullptr, &corner, &rect));
    EXPECT_FALSE(HitTestBuiltinImage(404, nullptr, &outside, &rect));
    EXPECT_TRUE(HitTestBuiltinImage(kFrameImage, nullptr, &corner, &rect));
    // A slot without its model reports a hit, as a drawn image would.
    EXPECT_TRUE(HitTestBuiltinImage(472, nullptr, &corner, &rect));
    EXPECT_EQ(pellavo::HitTest3DBuiltin(&rect, 0, 0, 0x01400A, dark), 2);
    // Without any drawable to map the point, nothing is hit.
    drawable.reset();
    EXPECT_EQ(pellavo::HitTest3DBuiltin(&rect, 0, 0, 0x01400A, dark), 0);
}

TEST_F(Render3D, ColourOnlyChangesAreStoredOnTheirFourthDraw) {
    Canvas canvas(60, 60);
    const RECT rect{0, 0, 60, 60};
    const auto scenes = [] { return pellavo::GetRenderCounters().scenes; };
    const long start = scenes();
    for (COLORREF color : {RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200)}) Draw(canvas, 404, rect, color);
    EXPECT_EQ(scenes() - start, 3);
    Draw(canvas, 404, rect, RGB(200, 0, 0));  // the only colour stored
    EXPECT_EQ(scenes() - start, 3);
    for (int i = 0; i < 3; ++i) Draw(canvas, 404, rect, RGB(0, 0, 200));
    const long afterFourth = scenes();
    Draw(canvas, 404, rect, RGB(0, 0, 200));  // now cached
    EXPECT_EQ(scenes(), afterFourth);
}

TEST_F(Render3D, SmoothLineRunsCornerToCornerInItsColour) {
    Canvas canvas(40, 40);
    Draw(canvas, 542, RECT{0, 0, 40, 40}, RGB(0, 0, 0));
    EXPECT_LT(Brightness(canvas.At(20, 20)), 3 * 128);
    EXPECT_EQ(canvas.At(35, 5), kWhite);
    EXPECT_EQ(canvas.At(5, 35), kWhite);
    const RECT rect{0, 0, 40, 40};
    const POINT onLine{10, 10}, off{30, 5};
    EXPECT_TRUE(HitTestBuiltinImage(542, nullptr, &onLine, &rect));
    EXPECT_FALSE(HitTestBuiltinImage(542, nullptr, &off, &rect));
}

// Every id, and ids outside the table, at sizes 0, 1 and larger: nothing fails, nothing is drawn
// outside its rectangle but where the image means to, and a person can look at them all.
TEST_F(Render3D, ContactSheetOfEveryImage) {
    constexpr int kSizes[] = {0, 1, 9, 24, 48};
    constexpr int kColumns = 20, kCell = 60;
    const int rows = (kBuiltinImageCount + kColumns - 1) / kColumns;
    Canvas sheet(kColumns * kCell * 2, rows * kCell);
    for (int id = 0; id < kBuiltinImageCount; ++id) {
        const int x = (id % kColumns) * kCell * 2, y = (id / kColumns) * kCell;
        Draw(sheet, id, RECT{x + 4, y + 4, x + 52, y + 52}, RGB(40, 90, 170), RGB(250, 210, 60));
        Draw(sheet, id, RECT{x + 64, y + 8, x + 64 + 40, y + 8 + 24}, RGB(40, 90, 170), RGB(250, 210, 60));
    }
    WritePng(sheet, "builtin_images.png");
    for (int id : {-1, 285, 300, 565, 600, 100000})
        for (int size : kSizes) {
            Canvas canvas(64, 64);
            Draw(canvas, id, RECT{8, 8, 8 + size, 8 + size}, 0);
            ASSERT_EQ(CountColor(canvas, kWhite), 64 * 64) << id;
        }
    for (int id = 0; id < kBuiltinImageCount; ++id)
        for (int size : kSizes) {
            Canvas canvas(80, 80);
            Draw(canvas, id, RECT{16, 16, 16 + size, 16 + size}, RGB(40, 90, 170), RGB(250, 210, 60));
            // Drawn past the rectangle on purpose: the box shadows, the straight side of a half oval
            // (on the whole oval's centre line), the diamonds' bottom and left corners (on the
            // rectangle's edges), the menu button's arrow, placed from the right edge, and the smooth
            // line, which runs to the far corner and is softened beyond it.
            if (id == 433 || id == 536 || id == 511 || (id >= 189 && id <= 212) || id == 261 || id == 262 ||
                id == 268 || id == 542)
                continue;
            for (int y = 0; y < 80; ++y)
                for (int x = 0; x < 80; ++x)
                    if (x < 16 || y < 16 || x >= 16 + size || y >= 16 + size) {
                        ASSERT_EQ(canvas.At(x, y), kWhite)
                            << "id " << id << " size " << size << " at " << x << "," << y;
                    }
        }
}

}  // namespace

// The shaded plates and the framed box drawn at 1:1 and through zoomed mappings, as a picture of the
// control at a printer's resolution or a zoomed container draws them: every pixel inside the plate is
// painted, along the bands, across the tile joints and between a frame's line and what it holds.
TEST_F(Render3D, FramesArePaintedWithoutLinesOrSeamsAtAnyScale) {
    const struct {
        int logicalWidth, logicalHeight, deviceWidth, deviceHeight;
    } scales[] = {{1000, 600, 1000, 600}, {400, 240, 1200, 720}, {400, 240, 1000, 600}, {160, 96, 1000, 600}};
    constexpr COLORREF kBackground = RGB(255, 0, 255), kFill = RGB(250, 240, 200);
    const struct {
        int id;
        bool hollow;  // the background shows through its middle
    } frames[] = {{kViewerFrame, false}, {kFrameImage, false}, {451, true}, {432, false}};
    for (const auto [id, hollow] : frames) {
        for (const auto& scale : scales) {
            Canvas canvas(scale.deviceWidth, scale.deviceHeight);
            canvas.Clear(kBackground);
            {
                Drawable drawable = On(canvas.dc());
                const RECT logical{0, 0, scale.logicalWidth, scale.logicalHeight};
                drawable->SetMapping(logical, RECT{0, 0, scale.deviceWidth, scale.deviceHeight});
                const OLE_COLOR color = kSteel, fill = kFill;
                DrawBuiltinImage(id, drawable.get(), &logical, &color, &fill, 0, 0);
            }
            const std::string name = "frame_" + std::to_string(id) + "_" + std::to_string(scale.deviceWidth) +
                                     "_from_" + std::to_string(scale.logicalWidth) + ".png";
            WritePng(canvas, name.c_str());
            // Outside the rounded corners nothing of the background shows through a plate, nor black of
            // pixels that the model does not cover (the seams of tiles).
            const int w = scale.deviceWidth, h = scale.deviceHeight, cornerX = w / 20, cornerY = h / 20;
            int unpainted = 0;
            POINT first{-1, -1};
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const bool sideX = x < cornerX || x >= w - cornerX, sideY = y < cornerY || y >= h - cornerY;
                    const COLORREF c = canvas.At(x, y);
                    // A hollow frame's own dark rim lies along its edges; its middle shows the background.
                    const bool wrong = hollow ? c == 0 && !sideX && !sideY : c == kBackground || c == 0;
                    if (!(sideX && sideY) && wrong && !unpainted++) first = {x, y};
                }
            EXPECT_EQ(unpainted, 0) << id << " at " << scale.deviceWidth << " from " << scale.logicalWidth
                                    << ", first at " << first.x << "," << first.y;
        }
    }
}
