// The 3D renderer: built-in models drawn offscreen with Mesa into one RGBA buffer, post-processed,
// combined with what the device already shows and transferred through one 32-bit DIB section. One
// lock guards all of its state; every entry below takes it.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

class CDrawable;

namespace pellavo {

// Style word of a 3D image.
constexpr unsigned long kModelMask = 0xFFF;
constexpr unsigned long kRotationMask = 0x3000;
constexpr unsigned long kColorModeMask = 0xC000;
constexpr unsigned long kColorNormal = 0, kColorShadow = 0x4000, kColorGrey = 0x8000, kColorGiven = 0xC000;
constexpr unsigned long kStyleSoftEdges = 0x10000;
constexpr unsigned long kStyleNoCache = 0x20000;
constexpr unsigned long kStyleStretch = 0x40000;
constexpr unsigned long kStyleCells = 0x100000;
constexpr unsigned long kStyleOutline = 0x400000;
constexpr unsigned long kStyleBlackShadow = 0x800000;

// Request flags below the style bits.
constexpr unsigned long kFlagTranslucent = 0x1, kFlagBackground = 0x2, kFlagReadBackground = 0x4,
                        kFlagAlphaTransfer = 0x8, kFlagMaskTransfer = 0x10, kFlagQuarterTurn = 0x200;

constexpr uint16_t kNoMargin = 65535;
constexpr int kModelCount = 45;

struct Render3DRequest {
    RECT visible{};
    RECT full{};
    COLORREF foreground = 0, background = 0, lit = 0;
    uint8_t alpha = 0, shininess = 0;
    unsigned long model = 0;
    std::optional<std::array<float, 16>> rotation;
    uint16_t colorMode = 0;
    unsigned long flags = 0;
    uint8_t shadowOffset = 0;
    std::optional<POINT> hitPoint;
    int16_t fullWidth = 0, fullHeight = 0;
};

// Builds the request of a 3D image with the style word `style` laid into `rect`, in the logical
// coordinates of `mapping` (the thread's active drawable when null; no rectangle without either).
void BuildRender3DRequest(CDrawable* mapping, const RECT* rect, COLORREF color, COLORREF fill, unsigned long style,
                          Render3DRequest* request);
// Draws (with a drawable) or hit-tests (with the request's hit point) the image: 1 when drawn or hit
// (also when its model is missing), 2 for a hit in the shadow colour mode, 0 when nothing was drawn.
int Render3DImage(CDrawable* drawable, Render3DRequest& request);
// An anti-aliased polyline of `segments` segments through device points, drawn in the drawable's
// current pen within the device rectangle `bounds`.
int DrawSmoothPolyline(CDrawable* drawable, const POINT* points, int segments, const RECT& bounds);

// Start-up probes and shut-down. `processEnding` leaves Mesa alone, whose module may be gone already.
void Render3DInitModule();
void Render3DTermModule(bool processEnding);
std::recursive_mutex& Render3DLock();

// For tests and diagnostics.
struct RenderCounters {
    long scenes = 0;     // models drawn with OpenGL
    long cacheHits = 0;  // tiles taken from the render cache
    long transfers = 0;  // blocks transferred to a device
};
RenderCounters GetRenderCounters();
// Empties the render cache and forgets the context, then binds Mesa anew (only from `mesaPath` when
// it is not null).
void ResetRenderer(const char* mesaPath);
// The loaded model of a slot: its kind (0 patches, 1 mesh, 255 none) and aspect, or kind 255 when it
// cannot be loaded.
struct ModelInfo {
    int kind = 255;
    float aspect = 0;
    size_t patches = 0, vertices = 0, faces = 0;
    float lowestZ = 0;
};
ModelInfo DescribeModel(int index);

// The readers, over any bytes (the module's resources in use).
struct Patch {
    uint32_t type = 0;
    std::vector<float> x, y, z;
};
struct PatchSet {
    float factor = 0;
    std::vector<Patch> patches;
};
struct Mesh {
    std::vector<float> positions, normals;  // three floats a vertex
    std::vector<uint16_t> faces;            // three indices a face
};
bool ReadPatchBytes(const uint8_t* data, size_t size, PatchSet* set, float* aspect, float depthOffset);
bool Read3dsBytes(const uint8_t* data, size_t size, Mesh* mesh, float* aspect);

}  // namespace pellavo
