#include "rksrc/rkui3D/Pellavo/render.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "framework/module/registry.h"
#include "platform/automation/module_state.h"
#include "rksrc/rkui3D/Pellavo/mesa_binding.h"
#include "rksrc/rkuicore/dc_drawable.h"

namespace pellavo {

namespace {

constexpr float kDimWeight = 0.7f;
constexpr int kInitialBuffer = 512;
constexpr int kMaxTile = 475;
constexpr int kCacheSlots = 50;
constexpr uint32_t kModelDone = 1, kModelCovers = 2, kModelMissing = 4;
constexpr uint8_t kKindPatch = 0, kKindMesh = 1, kKindNone = 255;
constexpr COLORREF kOutlineGrey = RGB(68, 68, 68);

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }
bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
RECT Intersect(const RECT& a, const RECT& b) {
    RECT out;
    if (!IntersectRect(&out, &a, &b)) out = RECT{};
    return out;
}

// ---- the model table ----

struct ModelRow {
    const char* name;
    uint8_t kind;
    float factor;
    uint16_t margins[6];
    float shadowX, shadowY;
    float depth;
    bool covers;
};

constexpr uint16_t N = kNoMargin;
constexpr float kNoShadow = -1.0f;

// Slots whose resource the module does not carry simply fail to load, and their images draw nothing.
const ModelRow kModelRows[kModelCount] = {
    {"knob_h.ptc", kKindPatch, 0.9f, {0, 0, 0, 0, 0, 0}, kNoShadow, kNoShadow, 0, false},
    {"knob_t.ptc", kKindPatch, 0.7f, {0, 0, 0, 0, 0, 0}, kNoShadow, kNoShadow, 0, false},
    {"knob_d.ptc", kKindPatch, 0.7f, {0, 0, 0, 0, 0, 0}, kNoShadow, kNoShadow, 0, false},
    {"pb_l.ptc", kKindPatch, 0.7f, {0, 0, 0, 0, 0, 0}, kNoShadow, kNoShadow, 0, false},
    {"pb_h.ptc", kKindPatch, 0.9f, {0, 0, 0, 0, 0, 0}, 1.2f, 1.5f, 0.5f, false},
    {"pb_d.ptc", kKindPatch, 0.7f, {0, 0, 0, 0, 0, 0}, kNoShadow, kNoShadow, 0, false},
    {"rocker.ptc", kKindPatch, 0.7f, {0, 0, 0, 0, 0, 0}, kNoShadow, kNoShadow, 0, false},
    {"frame_i.ptc", kKindPatch, 0.4f, {11, 11, 0, 0, 0, 0}, kNoShadow, kNoShadow, 0, false},
    {"frame_o.ptc", kKindPatch, 0.4f, {9, 9, 0, 0, 0, 0}, kNoShadow, kNoShadow, 0, true},
    {"inc.ptc", kKindPatch, 1.0f, {0, 0, 0, 0, 0, 0}, kNoShadow, kNoShadow, 0, false},
    {"toggle_s.ptc", kKindPatch, 0.6f, {0, 0, 0, 0, 0, 0}, 3.0f, 1.5f, 0, false},
    {"toggle_b.ptc", kKindPatch, 0.5f, {0, 0, 0, 0, 0, 0}, kNoShadow, kNoShadow, 0, false},
    {"tank.ptc", kKindPatch, 0.9f, {N, 3, 0, 0, 0, 0}, kNoShadow, kNoShadow, 0, true},
    {"therm_h.ptc", kKindPatch, 0.7f, {N, 3, N, 10, 0, 1}, kNoShadow, kNoShadow, 0, true},
    {"therm_e.ptc", kKindPatch, 0.7f, {16, 8, 0, 0, 0, 0}, kNoShadow, kNoShadow, 0, false},
    {"meter_f.ptc", kKindPatch, 0.7f, {0, 0, 0, 0, 0, 0}, kNoShadow, kNoShadow, 0, false},
    {"meter_g.ptc", kKindPatch, 0.7f, {0, 0, 0, 0, 0, 0}, kNoShadow, kNoShadow, 0, false},
    {"meter_h.ptc", kKindPatch, 0.7f, {0, 0, 0, 0, 0, 0}, kNoShadow, kNoShadow, 0, false},
    {"gauge_f.ptc", kKindPatch, 0.7f, {0, 0, 0, 0, 0, 0}, kNoShadow, kNoShadow, 0, false},
    {"rockerl.ptc", kKindPatch, 0.7f, {0, 0, 0, 0, 0, 0}, 1.44f, 1.5f, 0, false},
    {"rockerr.ptc", kKindPatch, 0.7f, {0, 0, 0, 0, 0, 0}, 1.2f, 1.5f, 0, false},
    {"slidet.ptc", kKindPatch, 0.7f, {0, 0, 0, 0, 0, 0}, kNoShadow, kNoShadow, 0, false},
    {"slided.3ds", kKindMesh, 0, {0, 0, 0, 0, 0, 0}, kNoShadow, kNoShadow, 0, false},
    {"slideh.3ds", kKindMesh, 0, {0, 0, 0, 0, 0, 0}, kNoShadow, kNoShadow, 0, false},
    {"squreled.3ds", kKindMesh, 0, {0, 0, 0, 0, 0, 0}, kNoShadow, kNoShadow, 0, true},
    {"slider_d.ptc", kKindPatch, 0.7f, {14, 14, 0, 0, 0, 0}, kNoShadow, kNoShadow, 0, false},
    {"slider_b.3ds", kKindMesh, 0, {10, N, 0, 0, 0, 0}, kNoShadow, kNoShadow, 0, false},
    {"slider_f.3ds", kKindMesh, 0, {3, 3, 0, 0, 0, 0}, kNoShadow, kNoShadow, 0, true},
    {"tb_h.ptc", kKindPatch, 0.7f, {101, N, 0, 0, 0, 0}, kNoShadow, kNoShadow, 0, true},
    {"frame_o.ptc", kKindPatch, 0.4f, {27, 5, 0, 0, 0, 0}, kNoShadow, kNoShadow, 0, true},
    {"frame_i.ptc", kKindPatch, 0.4f, {13, 5, 0, 0, 0, 0}, kNoShadow, kNoShadow, 0, true},
    {"slider_t.ptc", kKindPatch, 0.7f, {0, 0, 0, 0, 0, 0}, kNoShadow, kNoShadow, 0, false},
    {"pro_bar.ptc", kKindPatch, 0.7f, {9, N, 0, 0, 0, 0}, kNoShadow, kNoShadow, 0, true},
    {"box_inc.ptc", kKindPatch, 0.7f, {41, N, 0, 0, 0, 0}, kNoShadow, kNoShadow, 0, true},
    {"box_incp.ptc", kKindPatch, 0.7f, {41, N, 0, 0, 0, 0}, kNoShadow, kNoShadow, 0, true},
    {"arrow.ptc", kKindPatch, 0.7f, {0, 0, 0, 0, 0, 0}, kNoShadow, kNoShadow, 0, false},
    {"pro_bar_in.ptc", kKindPatch, 0.7f, {9, N, 0, 0, 0, 0}, kNoShadow, kNoShadow, 0, true},
    {"tb_h_in.ptc", kKindPatch, 0.7f, {0, 0, 0, 0, 0, 0}, kNoShadow, kNoShadow, 0, true},
    {"tab.ptc", kKindPatch, 0.4f, {9, 9, 0, 0, 0, 0}, kNoShadow, kNoShadow, 0, false},
    {"boxshadow.3ds", kKindMesh, 0, {11, 11, 0, 0, 0, 0}, kNoShadow, kNoShadow, 0, false},
    {"toggle_su.ptc", kKindPatch, 0.8f, {0, 0, 0, 0, 0, 0}, 3.8f, 3.8f, 0, false},
    {"frame_o.ptc", kKindPatch, 0.4f, {5, 27, 0, 0, 0, 0}, kNoShadow, kNoShadow, 0, true},
    {"attank.ptc", kKindPatch, 0.9f, {0, 0, 0, 0, 0, 0}, kNoShadow, kNoShadow, 0, false},
    {"bowvalve.ptc", kKindPatch, 0.7f, {0, 0, 0, 0, 0, 0}, kNoShadow, kNoShadow, 0, false},
    {"rectvalve.ptc", kKindPatch, 0.7f, {0, 0, 0, 0, 0, 0}, kNoShadow, kNoShadow, 0, false},
};

struct ModelRecord {
    uint32_t state = 0;
    uint8_t kind = kKindNone;
    float aspect = 0;
    uint16_t margins[6] = {};
    float shadowX = 0, shadowY = 0;
    float depth = 0;
    PatchSet patches;
    Mesh mesh;
};

// ---- the byte stream over a resource ----

class ByteStream {
  public:
    ByteStream(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    size_t Read(void* out, size_t bytes) {
        const size_t n = m_position < m_size ? std::min(bytes, m_size - m_position) : 0;
        if (n) std::memcpy(out, m_data + m_position, n);
        m_position += n;
        return n;
    }
    template <typename T>
    bool Get(T* value) {
        return Read(value, sizeof(T)) == sizeof(T);
    }
    void Seek(size_t position) { m_position = position; }
    size_t Position() const { return m_position; }
    size_t Remaining() const { return m_position < m_size ? m_size - m_position : 0; }

  private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
};

bool FindModelResource(const char* name, const uint8_t** data, size_t* size) {
    const std::string resource = std::string("models\\") + name;
    HMODULE instance = module::Instance();
    HRSRC found = FindResourceA(instance, resource.c_str(), "model");
    if (!found) return false;
    HGLOBAL loaded = LoadResource(instance, found);
    if (!loaded) return false;
    *data = static_cast<const uint8_t*>(LockResource(loaded));
    *size = SizeofResource(instance, found);
    return *data != nullptr;
}

void AngleWeightedNormal(float* out, const float* p, const float* a, const float* b) {
    const float e1[3] = {a[0] - p[0], a[1] - p[1], a[2] - p[2]};
    const float e2[3] = {b[0] - p[0], b[1] - p[1], b[2] - p[2]};
    float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const float l1 = std::sqrt(e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2]);
    const float l2 = std::sqrt(e2[0] * e2[0] + e2[1] * e2[1] + e2[2] * e2[2]);
    if (length == 0 || l1 == 0 || l2 == 0) {
        out[0] = out[1] = out[2] = 0;
        return;
    }
    const float cosine = std::clamp((e1[0] * e2[0] + e1[1] * e2[1] + e1[2] * e2[2]) / (l1 * l2), -1.0f, 1.0f);
    const float angle = std::acos(cosine);
    for (int k = 0; k < 3; ++k) out[k] = n[k] / length * angle;
}

// ---- renderer state ----

struct CacheKey {
    int16_t blockWidth = 0, blockHeight = 0, blockX = 0, blockY = 0;
    int16_t visible[4] = {};
    int16_t fullWidth = 0, fullHeight = 0;
    COLORREF colors[3] = {};
    uint8_t alpha = 0, shininess = 0;
    unsigned long model = 0;
    float rotation[16] = {};
    uint16_t colorMode = 0;
    unsigned long flags = 0;
    uint8_t shadowOffset = 0;
};

struct CacheEntry {
    bool used = false;
    CacheKey key;
    std::vector<uint8_t> block;
};

struct Frame {
    RECT visible{};
    int xMargin = 0, yMargin = 0;
    RECT viewport{};
    RECT bufferRect{};
    RECT covered{};
    RECT clip{};  // clipped minus unclipped viewport, per side
    RECT unclipped{};
    uint8_t* rendered = nullptr;
    int renderedRow = 0;
    uint8_t* composite = nullptr;
    int compositeRow = 0;
    int visibleWidth = 0, visibleHeight = 0, bufferWidth = 0, bufferHeight = 0;
    uint16_t margins[6] = {};
    int dither = 0;
    bool cells = false;

    // Pixel (column, bottom-up row) of the visible area in the rendered buffer.
    uint8_t* At(int column, int row) const {
        return rendered + static_cast<ptrdiff_t>(row + yMargin) * renderedRow + (column + xMargin) * 4;
    }
    uint8_t* CompositeAt(int column, int row) const {
        return composite + static_cast<ptrdiff_t>(row) * compositeRow + column * 4;
    }
};

struct BlitOptions {
    uint16_t halfWidth = 0, halfHeight = 0;
    unsigned mode = 0;  // 1 centre without filling, 2 centre filled, 4 background read
    RECT full{};        // the whole frame, whose edges the bands of the halves lie along
};

struct State {
    bool probed = false, nt = false, alphaBlend = false, newerMesa = false;
    OSMesaContext context = nullptr;
    std::vector<uint8_t> buffer;
    int bufferWidth = kInitialBuffer, bufferHeight = kInitialBuffer;
    void* currentBuffer = nullptr;
    std::vector<uint8_t> composite;
    std::array<ModelRecord, kModelCount> models;
    bool modelsReady = false;
    int colorDepth = 0;
    // The render cache.
    std::array<CacheEntry, kCacheSlots> cache;
    int nextSlot = 0, lastSlot = -1;
    COLORREF lastColors[3] = {};
    int repeats = 0;
    COLORREF lastForeground = 0;
    bool busy = false;
    // The transfer surfaces.
    HDC memory = nullptr;
    HBITMAP dib = nullptr, replaced = nullptr;
    uint8_t* dibBits = nullptr;
    int dibWidth = kInitialBuffer, dibHeight = kInitialBuffer, dibRow = 0;
    HBITMAP mask = nullptr;
    uint8_t* maskBits = nullptr;
    int maskWidth = kInitialBuffer, maskHeight = kInitialBuffer;
    RenderCounters counters;
};

State& S() {
    static State state;
    return state;
}

// The renderer's lock, made when the module loads and deleted when it unloads.
CLazyCriticalSection g_renderLock;

std::recursive_mutex& TheLock() { return g_renderLock.Get(); }

// ---- platform probe and context ----

void ProbePlatform(State& s) {
    s.probed = true;
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof(version);
    const bool nt = GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT;
    s.nt = nt;
    if (HMODULE msimg = LoadLibraryA("msimg32.dll")) {
        if (GetProcAddress(msimg, "AlphaBlend") && nt) s.alphaBlend = true;
        FreeLibrary(msimg);
    }
}

bool CreateContext(State& s, const MesaFunctions& gl) {
    if (s.context) gl.OSMesaDestroyContext(s.context);
    s.context = gl.OSMesaCreateContext(GL_RGBA, nullptr);
    if (!s.context) return false;
    if (!gl.OSMesaMakeCurrent(s.context, s.buffer.data(), GL_UNSIGNED_BYTE, s.bufferWidth, s.bufferHeight)) {
        gl.OSMesaDestroyContext(s.context);
        s.context = nullptr;
        return false;
    }
    gl.OSMesaPixelStore(kOSMesaYUp, 1);
    gl.glClearDepth(1.0);
    gl.glEnable(GL_LIGHT0);
    gl.glLoadIdentity();
    if (const char* version = reinterpret_cast<const char*>(gl.glGetString(GL_VERSION))) {
        // The version test compares the text after the word byte by byte.
        if (const char* word = std::strstr(version, "Mesa")) {
            const char* number = word + 4;
            if (*number == ' ' || *number == '-') ++number;
            if (std::strcmp(number, "3.0") > 0) s.newerMesa = true;
        } else {
            s.newerMesa = false;
        }
    }
    const GLfloat position[4] = {-100, 100, 200, 1}, white[4] = {1, 1, 1, 1};
    gl.glLightfv(GL_LIGHT0, GL_POSITION, position);
    gl.glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    gl.glLightfv(GL_LIGHT0, GL_SPECULAR, white);
    gl.glLightfv(GL_LIGHT0, GL_AMBIENT, white);
    gl.glClearColor(0, 0, 0, 0);
    gl.glEnable(GL_SCISSOR_TEST);
    gl.glDisable(GL_DITHER);
    gl.glEnableClientState(GL_VERTEX_ARRAY);
    gl.glEnableClientState(GL_NORMAL_ARRAY);
    gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.glHint(GL_LINE_SMOOTH_HINT, GL_DONT_CARE);
    gl.glCullFace(GL_BACK);
    gl.glEnable(GL_CULL_FACE);
    gl.glFrontFace(GL_CW);
    s.currentBuffer = s.buffer.data();
    return true;
}

bool EnsureOffscreenContext(State& s, Frame& frame) {
    const MesaFunctions* gl = Mesa();
    if (!gl) return false;
    const bool fits = frame.bufferWidth <= s.bufferWidth && frame.bufferHeight <= s.bufferHeight;
    if (fits && !s.buffer.empty() && s.context && s.currentBuffer == s.buffer.data()) {
        if (gl->OSMesaGetCurrentContext() != s.context &&
            !gl->OSMesaMakeCurrent(s.context, s.buffer.data(), GL_UNSIGNED_BYTE, s.bufferWidth, s.bufferHeight))
            return false;
    } else {
        s.bufferWidth = std::max({s.bufferWidth, frame.bufferWidth, 1});
        s.bufferHeight = std::max({s.bufferHeight, frame.bufferHeight, 1});
        try {
            s.buffer.resize(static_cast<size_t>(s.bufferWidth) * 4 * s.bufferHeight);
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (!CreateContext(s, *gl)) return false;
    }
    frame.rendered = s.buffer.data();
    frame.renderedRow = s.bufferWidth * 4;
    return true;
}

// ---- models ----

bool LoadModel(State& s, unsigned long index, ModelRecord** out) {
    if (index >= static_cast<unsigned long>(kModelCount)) return false;
    ModelRecord& record = s.models[index];
    *out = &record;
    if (record.state & kModelDone) return (record.state & kModelMissing) == 0;
    const ModelRow& row = kModelRows[index];
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (!FindModelResource(row.name, &data, &size)) {
        record.state |= kModelMissing;
        return false;
    }
    std::copy(std::begin(row.margins), std::end(row.margins), record.margins);
    record.shadowX = row.shadowX;
    record.shadowY = row.shadowY;
    record.depth = row.depth;
    if (row.covers) record.state |= kModelCovers;
    record.kind = row.kind;
    bool read = false;
    if (row.kind == kKindPatch) {
        record.patches.factor = row.factor;
        const std::string name = row.name;
        // The text form of patch models (".pat") has no reader: such a model loads with no patches.
        if (name.find(".pat") == std::string::npos && name.find(".ptc") != std::string::npos)
            read = ReadPatchBytes(data, size, &record.patches, &record.aspect, record.depth);
        else
            read = true;
    } else if (row.kind == kKindMesh) {
        read = Read3dsBytes(data, size, &record.mesh, &record.aspect);
    }
    if (read) record.state |= kModelDone;
    return read;
}

void FreeModels(State& s) {
    if (!s.modelsReady) return;
    for (ModelRecord& record : s.models) {
        record.patches.patches = {};
        record.mesh = Mesh{};
    }
}

// ---- frame and projection ----

void SetUpRenderFrame(Frame& f, Render3DRequest& q) {
    const uint16_t* m = f.margins;
    if (q.flags & (kStyleStretch | kStyleCells)) {
        const int w = Width(q.visible), h = Height(q.visible);
        if (m[0] != kNoMargin && w <= m[0]) InflateRect(&q.visible, m[0] + 1, 0);
        if (m[1] != kNoMargin && h <= m[1]) InflateRect(&q.visible, 0, m[1] + 1);
        q.visible = Intersect(q.visible, q.full);
        if (m[2] != kNoMargin && w < m[2] + m[4]) InflateRect(&q.visible, m[2] + m[4], 0);
        if (m[3] != kNoMargin && h < m[3] + m[5]) InflateRect(&q.visible, 0, m[3] + m[5]);
        q.visible = Intersect(q.visible, q.full);
        if (m[0] != kNoMargin) {
            if (q.visible.left - q.full.left <= m[0] / 2) q.visible.left = q.full.left;
            if (q.full.right - q.visible.right <= m[0] / 2) q.visible.right = q.full.right;
        }
        if (m[1] != kNoMargin) {
            if (q.visible.top - q.full.top <= m[1] / 2) q.visible.top = q.full.top;
            if (q.full.bottom - q.visible.bottom <= m[1] / 2) q.visible.bottom = q.full.bottom;
        }
    }
    f.visible = q.visible;
    f.visibleWidth = Width(q.visible);
    f.visibleHeight = Height(q.visible);
    f.xMargin = f.yMargin = 0;
    f.bufferRect = RECT{0, 0, f.visibleWidth, f.visibleHeight};
    f.viewport = q.full;
    OffsetRect(&f.viewport, -q.visible.left, -q.visible.top);
    const auto limit = [&](uint16_t mx, uint16_t my) {
        if (f.visibleWidth > mx) f.viewport.left = 0, f.viewport.right = mx;
        if (f.visibleHeight > my) f.viewport.top = 0, f.viewport.bottom = my;
    };
    if (q.flags & kStyleCells) limit(m[2], m[3]);
    if (q.flags & kStyleStretch) limit(m[0], m[1]);
    if (q.flags & (kStyleSoftEdges | kStyleOutline)) {
        f.xMargin = f.yMargin = 2;
        OffsetRect(&f.viewport, 2, 2);
        f.bufferRect = RECT{0, 0, f.visibleWidth + 4, f.visibleHeight + 4};
    }
    f.covered = Intersect(f.viewport, f.bufferRect);
    if (q.flags & kStyleSoftEdges) InflateRect(&f.viewport, -1, -1);
    f.unclipped = f.viewport;
    const RECT clipped = Intersect(f.viewport, f.bufferRect);
    f.clip = RECT{clipped.left - f.viewport.left, clipped.top - f.viewport.top, clipped.right - f.viewport.right,
                  clipped.bottom - f.viewport.bottom};
    f.viewport = clipped;
    f.bufferWidth = Width(f.bufferRect);
    f.bufferHeight = Height(f.bufferRect);
}

void SetUpProjection(const MesaFunctions& gl, const Frame& f, const Render3DRequest* q, const ModelRecord* model) {
    double left, right, bottom, top;
    if (q) {
        const bool turned = (q->flags & kFlagQuarterTurn) != 0;
        const double aspect = model->aspect > 0 ? (turned ? 1.0 / model->aspect : model->aspect) : 1.0;
        double ex = 1, ey = 1;
        if (q->colorMode == kColorShadow && model->shadowX > 0) {
            ex = turned ? model->shadowY : model->shadowX;
            ey = turned ? model->shadowX : model->shadowY;
        }
        if (aspect > 1) {
            left = -1, right = ex, bottom = -ey / aspect, top = 1 / aspect;
        } else {
            left = -aspect, right = ex * aspect, bottom = -ey, top = 1;
        }
        if (!EqualRect(&q->visible, &q->full)) {
            const double w = Width(f.unclipped), h = Height(f.unclipped);
            if (w > 0 && h > 0) {
                const double dx = right - left, dy = top - bottom;
                const double l0 = left, r0 = right, b0 = bottom, t0 = top;
                left = l0 + f.clip.left / w * dx;
                right = r0 + f.clip.right / w * dx;
                bottom = b0 - f.clip.bottom / h * dy;
                top = t0 - f.clip.top / h * dy;
            }
        }
    } else {
        left = f.visible.left, right = f.visible.right, bottom = f.visible.bottom, top = f.visible.top;
    }
    gl.glMatrixMode(GL_PROJECTION);
    gl.glLoadIdentity();
    gl.glOrtho(left, right, bottom, top, -100, 1000);
    gl.glMatrixMode(GL_MODELVIEW);
    gl.glScissor(0, 0, f.bufferWidth, f.bufferHeight);
    const RECT& v = f.viewport;
    int y = f.bufferHeight - v.bottom;
    if (!q || (q->flags & (kStyleStretch | kStyleCells))) y = v.top;
    gl.glViewport(v.left, y, Width(v), Height(v));
}

void NormalizedCross(float* v, const float* w) {
    const float c[3] = {v[1] * w[2] - v[2] * w[1], v[2] * w[0] - v[0] * w[2], v[0] * w[1] - v[1] * w[0]};
    const float length = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    for (int k = 0; k < 3; ++k) v[k] = length > 0 ? c[k] / length : 0;
}

// De Casteljau on the 4 x 4 grid, keeping the last 2 x 2 net for the tangents.
void EvalBicubicAt(const Patch& p, float u, float v, float* point, float* normal) {
    float net[4][4][3];
    for (int k = 0; k < 16; ++k) {
        net[k / 4][k % 4][0] = p.x[k];
        net[k / 4][k % 4][1] = p.y[k];
        net[k / 4][k % 4][2] = p.z[k];
    }
    for (int n = 3; n >= 2; --n)
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                for (int c = 0; c < 3; ++c) {
                    const float a = net[i][j][c] + u * (net[i + 1][j][c] - net[i][j][c]);
                    const float b = net[i][j + 1][c] + u * (net[i + 1][j + 1][c] - net[i][j + 1][c]);
                    net[i][j][c] = a + v * (b - a);
                }
    float du[3], dv[3];
    for (int c = 0; c < 3; ++c) {
        const float a = net[0][0][c] + u * (net[1][0][c] - net[0][0][c]);
        const float b = net[0][1][c] + u * (net[1][1][c] - net[0][1][c]);
        point[c] = a + v * (b - a);
        const float left = net[0][0][c] + v * (net[0][1][c] - net[0][0][c]);
        const float right = net[1][0][c] + v * (net[1][1][c] - net[1][0][c]);
        du[c] = right - left;
        dv[c] = b - a;
    }
    std::copy(dv, dv + 3, normal);
    NormalizedCross(normal, du);
}

// Where a patch's edge collapses into a point (the pole of a turned profile) its tangents vanish:
// the normal is taken from just inside the patch there.
void EvalBicubic(const Patch& p, float u, float v, float* point, float* normal) {
    EvalBicubicAt(p, u, v, point, normal);
    if (normal[0] != 0 || normal[1] != 0 || normal[2] != 0) return;
    constexpr float kInside = 1e-3f;
    float nearby[3];
    EvalBicubicAt(p, u < 0.5f ? u + kInside : u - kInside, v < 0.5f ? v + kInside : v - kInside, nearby, normal);
}

void EvalTriangle(const Patch& p, float a, float b, float* point, float* normal) {
    const float c = 1 - a - b;
    float rows[15][3];
    for (int k = 0; k < 15; ++k) rows[k][0] = p.x[k], rows[k][1] = p.y[k], rows[k][2] = p.z[k];
    const auto at = [](int i, int j) { return i * (i + 1) / 2 + j; };
    // Degree 4 down to 1: P'(i, j) = a P(i, j) + b P(i + 1, j) + c P(i + 1, j + 1).
    for (int n = 4; n >= 2; --n)
        for (int i = 0; i < n; ++i)
            for (int j = 0; j <= i; ++j)
                for (int k = 0; k < 3; ++k)
                    rows[at(i, j)][k] =
                        a * rows[at(i, j)][k] + b * rows[at(i + 1, j)][k] + c * rows[at(i + 1, j + 1)][k];
    const float* p00 = rows[at(0, 0)];
    const float* p10 = rows[at(1, 0)];
    const float* p11 = rows[at(1, 1)];
    for (int k = 0; k < 3; ++k) point[k] = a * p00[k] + b * p10[k] + c * p11[k];
    float v[3] = {p00[0] - p11[0], p00[1] - p11[1], p00[2] - p11[2]};
    const float w[3] = {p10[0] - p11[0], p10[1] - p11[1], p10[2] - p11[2]};
    NormalizedCross(v, w);
    std::copy(v, v + 3, normal);
}

void Vertex(const MesaFunctions& gl, const float* point, const float* normal) {
    gl.glNormal3fv(normal);
    gl.glVertex3fv(point);
}

void DrawPatchModel(const MesaFunctions& gl, const PatchSet& set, int level) {
    if (level <= 0) return;
    float point[3], normal[3];
    const float step = 1.0f / level;
    for (const Patch& patch : set.patches) {
        if (patch.type == 0 && patch.x.size() == 16) {
            for (int i = 0; i < level; ++i) {
                gl.glBegin(GL_TRIANGLE_STRIP);
                for (int j = 0; j <= level; ++j) {
                    EvalBicubic(patch, i * step, j * step, point, normal);
                    Vertex(gl, point, normal);
                    EvalBicubic(patch, (i + 1) * step, j * step, point, normal);
                    Vertex(gl, point, normal);
                }
                gl.glEnd();
            }
        } else if (patch.type == 1 && patch.x.size() == 15) {
            for (int r = 0; r < level; ++r) {
                gl.glBegin(GL_TRIANGLE_STRIP);
                for (int k = level - r; k >= 1; --k) {
                    EvalTriangle(patch, r * step, k * step, point, normal);
                    Vertex(gl, point, normal);
                    EvalTriangle(patch, (r + 1) * step, (k - 1) * step, point, normal);
                    Vertex(gl, point, normal);
                }
                EvalTriangle(patch, r * step, 0, point, normal);
                Vertex(gl, point, normal);
                gl.glEnd();
            }
        }
    }
}

void BuildShadowMatrix(const MesaFunctions& gl, float* m, uint8_t offset) {
    GLfloat light[4];
    gl.glGetLightfv(GL_LIGHT0, GL_POSITION, light);
    const float length = std::sqrt(light[0] * light[0] + light[1] * light[1] + light[2] * light[2]);
    const float nx = light[0] / length, ny = light[1] / length, nz = light[2] / length, d = offset / 255.0f;
    const float rows[4][4] = {{nz, 0, -nx, -nx * d}, {0, nz, -ny, -ny * d}, {0, 0, 0, -nz * d}, {0, 0, 0, nz}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[c * 4 + r] = rows[r][c];
}

void DrawModelScene(State& s, const MesaFunctions& gl, const Render3DRequest& q, const ModelRecord& model) {
    ++s.counters.scenes;
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const float alpha = q.alpha / 255.0f;
    const auto material = [&](GLenum name, COLORREF color) {
        const GLfloat values[4] = {GetRValue(color) / 255.0f, GetGValue(color) / 255.0f, GetBValue(color) / 255.0f,
                                   alpha};
        gl.glMaterialfv(GL_FRONT, name, values);
    };
    material(GL_DIFFUSE, q.foreground);
    material(GL_SPECULAR, q.background);
    material(GL_AMBIENT, q.lit);
    gl.glMateriali(GL_FRONT, GL_SHININESS, q.shininess ? q.shininess : 128);
    gl.glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    gl.glEnable(GL_LIGHTING);
    gl.glEnable(GL_DEPTH_TEST);
    gl.glShadeModel(GL_SMOOTH);
    gl.glLoadIdentity();
    if (q.colorMode == kColorShadow) {
        float shadow[16];
        BuildShadowMatrix(gl, shadow, q.shadowOffset);
        gl.glMultMatrixf(shadow);
    }
    if (q.rotation) gl.glMultMatrixf(q.rotation->data());
    if (s.newerMesa) {
        const GLfloat position[4] = {-100, 100, 200, 1};
        gl.glLightfv(GL_LIGHT0, GL_POSITION, position);
    }
    if (model.kind == kKindPatch) {
        const int extent = std::max(q.fullWidth, q.fullHeight);
        const int level = static_cast<int>(std::sqrt(static_cast<float>(extent)) * model.patches.factor + 0.5f) & 0xFF;
        DrawPatchModel(gl, model.patches, level);
    } else if (model.kind == kKindMesh && !model.mesh.faces.empty()) {
        gl.glVertexPointer(3, GL_FLOAT, 12, model.mesh.positions.data());
        gl.glNormalPointer(GL_FLOAT, 12, model.mesh.normals.data());
        gl.glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(model.mesh.faces.size()), GL_UNSIGNED_SHORT,
                          model.mesh.faces.data());
    }
    gl.glFinish();
    gl.glDisable(GL_LIGHTING);
    gl.glDisable(GL_DEPTH_TEST);
}

// ---- passes ----

void StretchFrame(Frame& f, const Render3DRequest& q) {
    const int rw = std::min(Width(f.covered), f.visibleWidth), rh = std::min(Height(f.covered), f.visibleHeight);
    int W = f.visibleWidth, H = f.visibleHeight;
    if (f.cells) W = std::min<int>(W, f.margins[2]), H = std::min<int>(H, f.margins[3]);
    if (rw <= 0 || rh <= 0) return;
    const auto copy = [&](int toColumn, int toRow, int fromColumn, int fromRow) {
        std::memcpy(f.At(toColumn, toRow), f.At(fromColumn, fromRow), 4);
    };
    if (f.margins[0] < W) {
        const int s = q.visible.right == q.full.right ? rw / 2 : rw - 1;
        for (int row = 0; row < rh; ++row) {
            for (int c = rw - 1; c >= s + 1; --c) copy(W - rw + c, row, c, row);
            for (int c = W - rw + s; c >= rw / 2 + 1; --c) copy(c, row, rw / 2, row);
            if (q.visible.left != q.full.left)
                for (int c = 0; c < rw / 2; ++c) copy(c, row, rw / 2, row);
        }
    }
    if (f.margins[1] < H) {
        const int t = q.visible.top != q.full.top ? rh - 1 : rh / 2;
        const auto copyRow = [&](int to, int from) { std::memmove(f.At(0, to), f.At(0, from), W * 4); };
        for (int r = rh - 1; r >= t + 1; --r) copyRow(r + H - rh, r);
        for (int r = H - rh + t; r >= rh / 2 + 1; --r) copyRow(r, rh / 2);
        if (q.visible.bottom != q.full.bottom)
            for (int r = 0; r < rh / 2; ++r) copyRow(r, rh / 2);
    }
}

void RepeatModelCells(Frame& f, const Render3DRequest& q) {
    const int xc = f.margins[2], yc = f.margins[3], xg = f.margins[4], yg = f.margins[5];
    const int px = xc + xg, py = yc + yg, w = f.visibleWidth, h = f.visibleHeight;
    if (xg)
        for (int row = 0; row < std::min(h, yc); ++row)
            for (int c = xc; c < std::min(px, w); ++c) std::memset(f.At(c, row), 0, 4);
    if (yg)
        for (int row = yc; row < std::min(py, h); ++row) std::memset(f.At(0, row), 0, std::min(w, xc) * 4);
    if (px > 0 && px < kNoMargin && px <= w) {
        const int shift = ((q.visible.left - q.full.left) % px + px) % px;
        if (shift)
            for (int row = 0; row < h; ++row)
                std::rotate(reinterpret_cast<uint32_t*>(f.At(0, row)), reinterpret_cast<uint32_t*>(f.At(shift, row)),
                            reinterpret_cast<uint32_t*>(f.At(px, row)));
    }
    if (py > 0 && py < kNoMargin && py <= h) {
        const int shift = ((q.full.bottom - q.visible.bottom) % py + py) % py;
        if (shift) {
            std::vector<uint8_t> rows(static_cast<size_t>(py) * w * 4);
            for (int r = 0; r < py; ++r) std::memcpy(&rows[static_cast<size_t>(r) * w * 4], f.At(0, r), w * 4);
            for (int r = 0; r < py; ++r)
                std::memcpy(f.At(0, r), &rows[static_cast<size_t>((r + shift) % py) * w * 4], w * 4);
        }
    }
    if (px > 0 && px < w)
        for (int row = 0; row < h; ++row)
            for (int x = px; x < w; ++x) std::memcpy(f.At(x, row), f.At(x - px, row), 4);
    if (py > 0 && py < h)
        for (int row = py; row < h; ++row) std::memmove(f.At(0, row), f.At(0, row - py), w * 4);
}

bool InBuffer(const Frame& f, int column, int row) {
    return column + f.xMargin >= 0 && column + f.xMargin < f.bufferWidth && row + f.yMargin >= 0 &&
           row + f.yMargin < f.bufferHeight;
}

void SoftenEdges(Frame& f, const Render3DRequest& q) {
    const int a = q.alpha, half = a / 2;
    const auto inside = [&](int c, int r) { return InBuffer(f, c, r) && f.At(c, r)[3] >= half; };
    for (int row = 0; row < f.visibleHeight; ++row)
        for (int c = 0; c < f.visibleWidth; ++c) {
            const int diagonal =
                inside(c - 1, row - 1) + inside(c + 1, row - 1) + inside(c - 1, row + 1) + inside(c + 1, row + 1);
            const int edge = inside(c, row - 1) + inside(c, row + 1) + inside(c - 1, row) + inside(c + 1, row);
            const int coverage = (a / 16) * diagonal + (a / 8) * edge + (a / 4) * inside(c, row) - 1;
            if (coverage == -1) continue;
            uint8_t* pixel = f.At(c, row);
            if (pixel[3] != a) {
                const std::pair<int, int> order[] = {{0, -1},  {0, 1},  {-1, 0}, {1, 0},
                                                     {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
                for (const auto& [dc, dr] : order)
                    if (inside(c + dc, row + dr)) {
                        std::memcpy(pixel, f.At(c + dc, row + dr), 3);
                        break;
                    }
            }
            pixel[3] = static_cast<uint8_t>(std::clamp(coverage, 0, 255));
        }
}

void OutlineSilhouette(Frame& f, const Render3DRequest& q) {
    for (int row = 0; row < f.visibleHeight; ++row)
        for (int c = 0; c < f.visibleWidth; ++c) {
            int grey = 0, other = 0;
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc) {
                    if (!InBuffer(f, c + dc, row + dr)) continue;
                    const uint8_t* p = f.At(c + dc, row + dr);
                    if (!p[3]) continue;
                    if (RGB(p[0], p[1], p[2]) == kOutlineGrey)
                        ++grey;
                    else
                        ++other;
                }
            if (other >= 3 && other <= 5 && grey + other <= 8) {
                uint8_t* p = f.At(c, row);
                p[0] = p[1] = p[2] = 68;
                p[3] = q.alpha;
            }
        }
}

void TintWithBackground(Frame& f) {
    for (int row = 0; row < f.visibleHeight; ++row)
        for (int c = 0; c < f.visibleWidth; ++c) {
            uint8_t* r = f.At(c, row);
            const uint8_t* b = f.CompositeAt(c, row);
            if (r[2] == 127) {
                std::memcpy(r, b, 3);
            } else if (r[3]) {
                for (int k = 0; k < 3; ++k) r[k] = static_cast<uint8_t>(std::clamp(r[k] + b[k] - 127, 0, 255));
            }
        }
}

void DitherToLevels(Frame& f) {
    const int step = 255 / (f.dither - 1);
    std::vector<int> current((f.visibleWidth + 2) * 3), next((f.visibleWidth + 2) * 3);
    for (int row = 0; row < f.visibleHeight; ++row) {
        std::fill(next.begin(), next.end(), 0);
        for (int c = 0; c < f.visibleWidth; ++c) {
            uint8_t* p = f.At(c, row);
            for (int k = 0; k < 3; ++k) {
                const int carried = current[(c + 1) * 3 + k];
                const int v = std::clamp(p[k] - carried + step / 2, 0, 255);
                const int value = (v / step) * step;
                const int error = value - p[k];
                p[k] = static_cast<uint8_t>(value);
                current[(c + 2) * 3 + k] += (error * 7) >> 4;
                next[c * 3 + k] += (error * 3) >> 4;
                next[(c + 1) * 3 + k] += (error * 5) >> 4;
                next[(c + 2) * 3 + k] += error >> 4;
            }
        }
        std::swap(current, next);
    }
}

void BlendOver(Frame& f) {
    for (int row = 0; row < f.visibleHeight; ++row)
        for (int c = 0; c < f.visibleWidth; ++c) {
            const uint8_t* r = f.At(c, row);
            uint8_t* p = f.CompositeAt(c, row);
            if (!r[3]) continue;
            const float a = r[3] / 255.0f;
            for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(p[k] * (1 - a) + r[k] * a);
        }
}

void CopyCovered(Frame& f) {
    for (int row = 0; row < f.visibleHeight; ++row)
        for (int c = 0; c < f.visibleWidth; ++c)
            if (f.At(c, row)[3]) std::memcpy(f.CompositeAt(c, row), f.At(c, row), 4);
}

void CopyRendered(Frame& f) {
    for (int row = 0; row < f.visibleHeight; ++row)
        std::memcpy(f.CompositeAt(0, row), f.At(0, row), static_cast<size_t>(f.visibleWidth) * 4);
}

void CopyBackgroundToRender(Frame& f) {
    for (int row = 0; row < f.visibleHeight; ++row)
        std::memcpy(f.At(0, row), f.CompositeAt(0, row), static_cast<size_t>(f.visibleWidth) * 4);
}

bool EnsureCompositeBuffer(State& s, Frame& f) {
    const size_t pixels = std::max<size_t>(static_cast<size_t>(kInitialBuffer) * kInitialBuffer,
                                           static_cast<size_t>(f.visibleWidth) * f.visibleHeight);
    try {
        if (s.composite.size() < pixels * 4) s.composite.resize(pixels * 4);
    } catch (const std::bad_alloc&) {
        return false;
    }
    f.composite = s.composite.data();
    f.compositeRow = f.visibleWidth * 4;
    return true;
}

// ---- transfer ----

BITMAPV4HEADER DibHeader(int width, int height, int bits) {
    BITMAPV4HEADER header{};
    header.bV4Size = sizeof(header);
    header.bV4Width = width;
    header.bV4Height = height;
    header.bV4Planes = 1;
    header.bV4BitCount = static_cast<WORD>(bits);
    if (bits == 32) {
        header.bV4V4Compression = BI_BITFIELDS;
        header.bV4RedMask = 0x00FF0000;
        header.bV4GreenMask = 0x0000FF00;
        header.bV4BlueMask = 0x000000FF;
        header.bV4AlphaMask = 0xFF000000;
    } else {
        header.bV4V4Compression = BI_RGB;
    }
    return header;
}

bool EnsureDib(State& s, int w, int h) {
    if (s.dib && w <= s.dibWidth && h <= s.dibHeight) return true;
    if (s.memory) {
        SelectObject(s.memory, s.replaced);
        DeleteDC(s.memory);
        s.memory = nullptr;
    }
    if (s.dib) DeleteObject(s.dib);
    s.dib = nullptr;
    s.dibWidth = std::max(s.dibWidth, w);
    s.dibHeight = std::max(s.dibHeight, h);
    s.memory = CreateCompatibleDC(nullptr);
    if (!s.memory) return false;
    BITMAPV4HEADER header = DibHeader(s.dibWidth, s.dibHeight, 32);
    void* bits = nullptr;
    s.dib = CreateDIBSection(s.memory, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!s.dib) return false;
    s.dibBits = static_cast<uint8_t*>(bits);
    s.replaced = static_cast<HBITMAP>(SelectObject(s.memory, s.dib));
    BITMAP info{};
    GetObject(s.dib, sizeof(info), &info);
    s.dibRow = info.bmWidthBytes;
    return true;
}

bool EnsureMask(State& s, int w, int h) {
    if (s.mask && w <= s.maskWidth && h <= s.maskHeight) return true;
    if (s.mask) DeleteObject(s.mask);
    s.maskWidth = std::max(s.maskWidth, w);
    s.maskHeight = std::max(s.maskHeight, h);
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[2];
    } info{};
    info.header.biSize = sizeof(info.header);
    info.header.biWidth = s.maskWidth;
    info.header.biHeight = s.maskHeight;
    info.header.biPlanes = 1;
    info.header.biBitCount = 1;
    info.colors[1] = RGBQUAD{255, 255, 255, 0};
    void* bits = nullptr;
    s.mask = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    s.maskBits = static_cast<uint8_t*>(bits);
    return s.mask != nullptr;
}

enum BlitOp { kBlitCopy = 0, kBlitRead = 1, kBlitMask = 2, kBlitAlpha = 3 };

COLORREF Dimmed(CDCDrawable* dc, bool dimmed, uint8_t r, uint8_t g, uint8_t b) {
    COLORREF color = RGB(r, g, b);
    if (dimmed) dc->BlendWithFace(kDimWeight, &color);
    return color;
}

void BlitPixelBlock(State& s, CDrawable* drawable, const RECT& rect, uint8_t* pixels, int op, int rowSize) {
    const int w = Width(rect), h = Height(rect);
    if (w <= 0 || h <= 0) return;
    CDCDrawable* dc = drawable ? drawable->AsDCDrawable() : nullptr;
    if (!dc || !dc->GetHdc()) return;
    if (!EnsureDib(s, w, h)) return;
    if (op == kBlitMask && !EnsureMask(s, w, h)) return;
    HDC out = dc->GetHdc();
    const bool blits = (GetDeviceCaps(out, RASTERCAPS) & RC_BITBLT) != 0;
    const bool dimmed = drawable->IsDimmed() != FALSE;
    const int base = s.dibHeight - h;
    ++s.counters.transfers;
    if (op == kBlitRead) {
        bool read = false;
        if (GetDeviceCaps(out, TECHNOLOGY) == DT_RASDISPLAY && blits) {
            GdiFlush();
            read = BitBlt(s.memory, 0, base, w, h, out, rect.left, rect.top, SRCCOPY) != FALSE;
        }
        GdiFlush();
        if (!read) std::memset(s.dibBits, 0, static_cast<size_t>(s.dibRow) * s.dibHeight);
        for (int row = 0; row < h; ++row) {
            const uint8_t* from = s.dibBits + static_cast<size_t>(row) * s.dibRow;
            uint8_t* to = pixels + static_cast<ptrdiff_t>(row) * rowSize;
            for (int c = 0; c < w; ++c) {
                to[c * 4] = from[c * 4 + 2];
                to[c * 4 + 1] = from[c * 4 + 1];
                to[c * 4 + 2] = from[c * 4];
                to[c * 4 + 3] = 255;
            }
        }
        return;
    }
    GdiFlush();
    if (op == kBlitMask) std::memset(s.maskBits, 0, static_cast<size_t>((s.maskWidth + 31) / 32 * 4) * s.maskHeight);
    const int maskRow = (s.maskWidth + 31) / 32 * 4;
    for (int row = 0; row < h; ++row) {
        const uint8_t* from = pixels + static_cast<ptrdiff_t>(row) * rowSize;
        uint8_t* to = s.dibBits + static_cast<size_t>(row) * s.dibRow;
        for (int c = 0; c < w; ++c) {
            const uint8_t* p = from + c * 4;
            COLORREF color = Dimmed(dc, dimmed, p[0], p[1], p[2]);
            uint8_t r = GetRValue(color), g = GetGValue(color), b = GetBValue(color), a = 255;
            if (op == kBlitAlpha) {
                a = p[3];
                r = static_cast<uint8_t>(r * a / 255), g = static_cast<uint8_t>(g * a / 255),
                b = static_cast<uint8_t>(b * a / 255);
            }
            to[c * 4] = b, to[c * 4 + 1] = g, to[c * 4 + 2] = r, to[c * 4 + 3] = a;
            if (op == kBlitMask && p[3])
                s.maskBits[static_cast<size_t>(row) * maskRow + c / 8] |= static_cast<uint8_t>(0x80 >> (c % 8));
        }
    }
    if (op == kBlitCopy) {
        if (blits) BitBlt(out, rect.left, rect.top, w, h, s.memory, 0, base, SRCCOPY);
    } else if (op == kBlitMask) {
        MaskBlt(out, rect.left, rect.top, w, h, s.memory, 0, base, s.mask, 0, s.maskHeight - h,
                MAKEROP4(SRCCOPY, 0x00AA0029));
    } else if (op == kBlitAlpha) {
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        AlphaBlend(out, rect.left, rect.top, w, h, s.memory, 0, base, w, h, blend);
    }
}

void BlitRendered(State& s, CDrawable* drawable, const RECT& rect, uint8_t* pixels, int op,
                  const BlitOptions* options) {
    const int row = Width(rect) * 4;
    if (!options || !(options->mode & 3) || options->halfWidth >= Width(options->full) / 2 ||
        options->halfHeight >= Height(options->full) / 2) {
        BlitPixelBlock(s, drawable, rect, pixels, op, row);
        return;
    }
    const int hw = options->halfWidth, hh = options->halfHeight;
    // The bands lie along the whole frame's edges; of a tile inside the frame only the part of them
    // that it holds is transferred, the rest of it is centre.
    const RECT& full = options->full;
    const RECT middle{std::max<LONG>(rect.left, full.left + hw), std::max<LONG>(rect.top, full.top + hh),
                      std::min<LONG>(rect.right, full.right - hw), std::min<LONG>(rect.bottom, full.bottom - hh)};
    if (Empty(middle)) {
        BlitPixelBlock(s, drawable, rect, pixels, op, row);
        return;
    }
    if ((op == kBlitCopy || op == kBlitMask) && (options->mode & 2)) {
        // The flat centre in one fill of its colour, sampled a pixel inside the centre's bottom left
        // corner (the block's rows run from the bottom up).
        const LONG x = std::min<LONG>(middle.left + 1, middle.right - 1);
        const LONG y = std::max<LONG>(middle.bottom - 2, middle.top);
        const uint8_t* centre = pixels + static_cast<ptrdiff_t>(rect.bottom - 1 - y) * row + (x - rect.left) * 4;
        CDCDrawable* dc = drawable->AsDCDrawable();
        if (centre[3] && dc && dc->GetHdc()) {
            const COLORREF color = Dimmed(dc, drawable->IsDimmed() != FALSE, centre[0], centre[1], centre[2]);
            // Filled in device pixels, as the strips around it are blitted: a round trip through
            // logical units would shrink it under a zoomed mapping and leave lines unpainted.
            HBRUSH brush = CreateSolidBrush(color);
            ::FillRect(dc->GetHdc(), &middle, brush);
            DeleteObject(brush);
        }
    }
    // Four strips of the tile around its centre: the left and right ones take the full height.
    const RECT strips[4] = {{rect.left, rect.top, middle.left, rect.bottom},
                            {middle.right, rect.top, rect.right, rect.bottom},
                            {middle.left, rect.top, middle.right, middle.top},
                            {middle.left, middle.bottom, middle.right, rect.bottom}};
    for (const RECT& strip : strips)
        if (!Empty(strip))
            BlitPixelBlock(
                s, drawable, strip,
                pixels + static_cast<ptrdiff_t>(rect.bottom - strip.bottom) * row + (strip.left - rect.left) * 4, op,
                row);
}

// ---- the render cache ----

CacheKey MakeKey(const Render3DRequest& q, const Frame& f) {
    CacheKey key;
    const bool shaped = (q.flags & (kStyleStretch | kStyleCells)) != 0;
    if (shaped) {
        key.blockWidth = static_cast<int16_t>(Width(f.covered));
        key.blockHeight = static_cast<int16_t>(Height(f.covered));
        key.blockX = static_cast<int16_t>(f.covered.left);
        key.blockY = static_cast<int16_t>(f.covered.top);
    } else {
        key.blockWidth = static_cast<int16_t>(f.bufferWidth);
        key.blockHeight = static_cast<int16_t>(f.bufferHeight);
    }
    RECT visible = q.visible;
    OffsetRect(&visible, -q.full.left, -q.full.top);
    if (!shaped || f.margins[0] == kNoMargin) key.visible[0] = visible.left, key.visible[2] = visible.right;
    if (!shaped || f.margins[1] == kNoMargin) key.visible[1] = visible.top, key.visible[3] = visible.bottom;
    // The whole image's size: a tile of a large image never stands for a small image.
    key.fullWidth = static_cast<int16_t>(Width(q.full));
    key.fullHeight = static_cast<int16_t>(Height(q.full));
    key.colors[0] = q.foreground, key.colors[1] = q.background, key.colors[2] = q.lit;
    key.alpha = q.alpha, key.shininess = q.shininess;
    key.model = q.model;
    if (q.rotation) std::copy(q.rotation->begin(), q.rotation->end(), key.rotation);
    key.colorMode = q.colorMode;
    key.flags = q.flags;
    key.shadowOffset = q.shadowOffset;
    return key;
}

bool SameKey(const CacheKey& a, const CacheKey& b, bool shapeOnly) {
    if (a.blockWidth != b.blockWidth || a.blockHeight != b.blockHeight) return false;
    if (!shapeOnly && (a.blockX != b.blockX || a.blockY != b.blockY)) return false;
    if (!std::equal(std::begin(a.visible), std::end(a.visible), std::begin(b.visible))) return false;
    if (a.fullWidth != b.fullWidth || a.fullHeight != b.fullHeight) return false;
    if (!shapeOnly && (!std::equal(std::begin(a.colors), std::end(a.colors), std::begin(b.colors)) ||
                       a.alpha != b.alpha || a.shininess != b.shininess))
        return false;
    return a.model == b.model && std::equal(std::begin(a.rotation), std::end(a.rotation), std::begin(b.rotation)) &&
           a.colorMode == b.colorMode && a.flags == b.flags && a.shadowOffset == b.shadowOffset;
}

// Block row k (bottom-up) in the offscreen buffer.
uint8_t* BlockRow(State& s, const CacheKey& key, int k) {
    return s.buffer.data() + static_cast<size_t>(key.blockY + k) * s.bufferWidth * 4 + key.blockX * 4;
}

int LookUpRenderCache(State& s, Frame& f, const Render3DRequest& q) {
    s.busy = true;
    const CacheKey key = MakeKey(q, f);
    const bool hit = q.hitPoint.has_value();
    for (int slot = 0; slot < kCacheSlots; ++slot) {
        CacheEntry& entry = s.cache[slot];
        if (!entry.used || !SameKey(key, entry.key, hit)) continue;
        ++s.counters.cacheHits;
        const bool shaped = (q.flags & (kStyleStretch | kStyleCells)) != 0;
        if (!shaped && entry.key.blockX == 0 && entry.key.blockY == 0 && (q.colorMode != kColorGrey || hit)) {
            f.rendered = entry.block.data();
            f.renderedRow = entry.key.blockWidth * 4;
        } else {
            for (int k = 0; k < entry.key.blockHeight; ++k)
                std::memcpy(BlockRow(s, entry.key, k), &entry.block[static_cast<size_t>(k) * entry.key.blockWidth * 4],
                            static_cast<size_t>(entry.key.blockWidth) * 4);
            s.busy = false;
        }
        return slot;
    }
    s.busy = false;
    return -1;
}

int StoreRenderCache(State& s, const Frame& f, const Render3DRequest& q) {
    if (!f.rendered) return -1;
    s.busy = true;
    const CacheKey key = MakeKey(q, f);
    if (s.lastSlot >= 0 && s.cache[s.lastSlot].used) {
        CacheKey variant = key;
        std::copy(std::begin(s.lastColors), std::end(s.lastColors), variant.colors);
        if (SameKey(variant, s.cache[s.lastSlot].key, false) && s.repeats < 2) {
            s.repeats = q.foreground == s.lastForeground ? s.repeats + 1 : 0;
            s.lastForeground = q.foreground;
            s.busy = false;
            return -1;
        }
    }
    const int slot = s.nextSlot;
    CacheEntry& entry = s.cache[slot];
    entry = CacheEntry{};
    if (key.blockWidth <= 0 || key.blockHeight <= 0) {
        s.busy = false;
        return -1;
    }
    try {
        entry.block.resize(static_cast<size_t>(key.blockWidth) * key.blockHeight * 4);
    } catch (const std::bad_alloc&) {
        entry = CacheEntry{};
        s.busy = false;
        return -1;
    }
    entry.key = key;
    entry.used = true;
    for (int k = 0; k < key.blockHeight; ++k)
        std::memcpy(&entry.block[static_cast<size_t>(k) * key.blockWidth * 4], BlockRow(s, key, k),
                    static_cast<size_t>(key.blockWidth) * 4);
    s.lastColors[0] = q.foreground, s.lastColors[1] = q.background, s.lastColors[2] = q.lit;
    s.repeats = 0;
    s.lastSlot = slot;
    s.nextSlot = (slot + 1) % kCacheSlots;
    s.busy = false;
    return slot;
}

void FlushRenderCache(State& s) {
    if (s.busy) return;
    for (CacheEntry& entry : s.cache) entry = CacheEntry{};
}

bool HitTestRendered(const Frame& f, const Render3DRequest& q) {
    const POINT p = *q.hitPoint;
    if (!PtInRect(&f.visible, p)) return false;
    const int column = f.xMargin + p.x - f.visible.left;
    const int row = f.bufferHeight - f.yMargin - 1 - (p.y - f.visible.top);
    return f.rendered[static_cast<ptrdiff_t>(row) * f.renderedRow + column * 4 + 3] != 0;
}

// ---- one tile ----

int RenderTile(State& s, CDrawable* drawable, Render3DRequest& q) {
    const RECT saved = q.visible;
    struct Restore {
        Render3DRequest& q;
        RECT visible;
        State& s;
        ~Restore() {
            q.visible = visible;
            s.busy = false;
        }
    } restore{q, saved, s};

    if (!s.modelsReady) {
        s.modelsReady = true;
        s.models = {};
        if (drawable) s.colorDepth = drawable->GetColorDepth();
    }
    if (drawable && drawable->GetColorDepth() != s.colorDepth) {
        FlushRenderCache(s);
        s.colorDepth = drawable->GetColorDepth();
    }
    if (q.alpha != 255 || (q.flags & (kStyleSoftEdges | kStyleOutline))) q.flags |= kFlagTranslucent;
    ModelRecord* model = nullptr;
    if (!LoadModel(s, q.model, &model)) {
        if (model && (model->state & kModelMissing)) model->state |= kModelDone;
        return 1;
    }
    if (!(model->state & kModelCovers) || ((q.flags & kStyleCells) && (model->margins[4] || model->margins[5])))
        q.flags |= kFlagBackground;
    if (s.nt && (q.flags & kFlagBackground) && !(q.flags & kFlagTranslucent)) q.flags |= kFlagMaskTransfer;
    if (s.alphaBlend && (q.flags & kFlagTranslucent)) q.flags |= kFlagAlphaTransfer;
    if (q.colorMode == kColorGrey ||
        ((q.flags & (kFlagTranslucent | kFlagBackground)) && !(q.flags & (kFlagAlphaTransfer | kFlagMaskTransfer))))
        q.flags |= kFlagReadBackground;
    Frame f;
    if (drawable && !q.hitPoint) {
        const int depth = drawable->GetColorDepth();
        f.dither = depth >= 16 || depth == 0 ? 0 : depth == 15 ? 32 : 6;
    }
    const bool turned = (q.flags & kFlagQuarterTurn) != 0;
    for (int k = 0; k < 6; ++k) f.margins[k] = model->margins[turned ? (k ^ 1) : k];
    f.cells = (q.flags & kStyleCells) != 0;
    if (Empty(q.visible) || Empty(q.full)) return 0;
    SetUpRenderFrame(f, q);
    if (Empty(f.visible) || !EnsureOffscreenContext(s, f)) return 0;
    const MesaFunctions& gl = *Mesa();
    const bool useCache = !(q.flags & kStyleNoCache);
    if (!useCache || LookUpRenderCache(s, f, q) < 0) {
        SetUpProjection(gl, f, &q, model);
        q.fullWidth = static_cast<int16_t>(Width(q.full));
        q.fullHeight = static_cast<int16_t>(Height(q.full));
        DrawModelScene(s, gl, q, *model);
        if (q.flags & kStyleOutline) OutlineSilhouette(f, q);
        if (q.flags & kStyleSoftEdges) SoftenEdges(f, q);
        if (useCache) StoreRenderCache(s, f, q);
    }
    if (q.flags & kStyleStretch) StretchFrame(f, q);
    if (q.flags & kStyleCells) RepeatModelCells(f, q);
    if (q.hitPoint) return HitTestRendered(f, q) ? (q.colorMode == kColorShadow ? 2 : 1) : 0;

    if (!EnsureCompositeBuffer(s, f)) return 0;
    BlitOptions options;
    const uint16_t m1 = f.margins[0], m2 = f.margins[1];
    const bool flatCentre = m1 && m2 && m1 != kNoMargin && m2 != kNoMargin && (m1 & 1) && (m2 & 1);
    const bool read = (q.flags & kFlagReadBackground) != 0;
    if (flatCentre) {
        if (!read)
            options.mode = 2;
        else if ((q.flags & kFlagMaskTransfer) || !(q.flags & kFlagBackground))
            options.mode = 1;
        options.halfWidth = m1 / 2, options.halfHeight = m2 / 2;
        options.full = q.full;
    }
    if (read) {
        options.mode |= 4;
        BlitRendered(s, drawable, f.visible, f.composite, kBlitRead, &options);
    }
    if (q.colorMode == kColorGrey) TintWithBackground(f);
    if (f.dither) DitherToLevels(f);
    if ((q.flags & kFlagTranslucent) && !(q.flags & kFlagAlphaTransfer))
        BlendOver(f);
    else if ((q.flags & kFlagBackground) && !(q.flags & (kFlagAlphaTransfer | kFlagMaskTransfer)))
        CopyCovered(f);
    else
        CopyRendered(f);
    const int op = (q.flags & kFlagAlphaTransfer) ? kBlitAlpha : (q.flags & kFlagMaskTransfer) ? kBlitMask : kBlitCopy;
    BlitRendered(s, drawable, f.visible, f.composite, op, &options);
    return 1;
}

// Tile sides below 476 pixels: the side divided by the smallest k that gets there, plus one.
int TileSide(int side) {
    for (int k = 1;; ++k)
        if (side / k + 1 < kMaxTile + 1) return side / k + 1;
}

template <typename Tile>
int ForEachTile(const RECT& area, const std::optional<POINT>& hit, Tile tile) {
    const int tw = TileSide(Width(area)), th = TileSide(Height(area));
    int result = 0;
    for (int x = area.left; x < area.right; x += tw)
        for (int y = area.top; y < area.bottom; y += th) {
            const RECT slice{x, y, std::min<LONG>(x + tw, area.right), std::min<LONG>(y + th, area.bottom)};
            if (hit) {
                if (hit->x >= slice.left && hit->x < slice.right && hit->y >= slice.top && hit->y < slice.bottom)
                    return tile(slice);
                continue;
            }
            const int drawn = tile(slice);
            if (drawn < 0) return result;  // a tile that cannot be drawn stops the rest
            result |= drawn;
        }
    return result;
}

bool SmoothLineTile(State& s, CDrawable* drawable, const POINT* points, int segments, const RECT& tile) {
    Frame f;
    f.visible = tile;
    f.visibleWidth = Width(tile), f.visibleHeight = Height(tile);
    f.viewport = f.bufferRect = RECT{0, 0, f.visibleWidth, f.visibleHeight};
    f.covered = f.unclipped = f.viewport;
    f.bufferWidth = f.visibleWidth, f.bufferHeight = f.visibleHeight;
    if (!EnsureOffscreenContext(s, f)) return false;
    const MesaFunctions& gl = *Mesa();
    SetUpProjection(gl, f, nullptr, nullptr);
    if (!EnsureCompositeBuffer(s, f)) return false;
    BlitRendered(s, drawable, f.visible, f.composite, kBlitRead, nullptr);
    CopyBackgroundToRender(f);
    // Mesa renders into a buffer of its own and copies it out when it finishes: the background goes
    // in through OpenGL, a quarter pixel inside the lower-left corner.
    gl.glLoadIdentity();
    gl.glRasterPos2f(tile.left + 0.25f, tile.bottom - 0.25f);
    gl.glDrawPixels(f.visibleWidth, f.visibleHeight, GL_RGBA, GL_UNSIGNED_BYTE, f.composite);
    CDPen pen;
    drawable->GetPen(&pen);
    const COLORREF color = drawable->ResolveColor(pen.color);
    const GLfloat rgb[3] = {GetRValue(color) / 255.0f, GetGValue(color) / 255.0f, GetBValue(color) / 255.0f};
    gl.glColor3fv(rgb);
    const float width = pen.width ? static_cast<float>(pen.width) : 1.0f;
    gl.glLineWidth(width + 0.5f);
    gl.glPointSize(width - 0.5f);
    GLushort pattern = 0xFFFF;
    switch (pen.penStyle) {
        case 1:
            pattern = 0xFFF0;
            break;
        case 2:
            pattern = 0xCCCC;
            break;
        case 3:
            pattern = 0xFC30;
            break;
        case 4:
            pattern = 0xFCCC;
            break;
        default:
            break;
    }
    gl.glLineStipple(2, pattern);
    for (GLenum cap : {GL_POINT_SMOOTH, GL_LINE_SMOOTH, GL_BLEND, GL_LINE_STIPPLE}) gl.glEnable(cap);
    gl.glShadeModel(GL_SMOOTH);
    gl.glLoadIdentity();
    if (pen.penStyle == 0) {
        gl.glBegin(GL_LINES);
        for (int i = 0; i < segments; ++i) {
            gl.glVertex2f(points[i].x + 0.5f, points[i].y + 0.5f);
            gl.glVertex2f(points[i + 1].x + 0.5f, points[i + 1].y + 0.5f);
        }
        gl.glEnd();
        if (width > 1) {
            gl.glBegin(GL_POINTS);
            for (int i = 1; i < segments; ++i) gl.glVertex2f(static_cast<float>(points[i].x), points[i].y + 0.75f);
            gl.glEnd();
        }
    } else {
        gl.glBegin(GL_LINE_STRIP);
        for (int i = 0; i <= segments; ++i) gl.glVertex2f(points[i].x + 0.5f, points[i].y + 0.5f);
        gl.glEnd();
    }
    gl.glFinish();
    for (GLenum cap : {GL_POINT_SMOOTH, GL_LINE_SMOOTH, GL_BLEND, GL_LINE_STIPPLE}) gl.glDisable(cap);
    CopyRendered(f);
    const BOOL dimmed = drawable->IsDimmed();
    drawable->SetDimmed(FALSE);
    BlitRendered(s, drawable, f.visible, f.composite, kBlitCopy, nullptr);
    drawable->SetDimmed(dimmed);
    return true;
}

}  // namespace

bool ReadPatchBytes(const uint8_t* data, size_t size, PatchSet* set, float* aspect, float depthOffset) {
    ByteStream in(data, size);
    uint32_t count = 0;
    if (!in.Get(&count) || count > in.Remaining() / 4) return false;
    std::vector<Patch> patches(count);
    float maxX = 0, maxY = 0, minZ = 9999.0f;
    for (Patch& patch : patches) {
        if (!in.Get(&patch.type)) return false;
        const int points = patch.type == 0 ? 16 : patch.type == 1 ? 15 : 0;
        patch.x.resize(points), patch.y.resize(points), patch.z.resize(points);
        for (int k = 0; k < points; ++k) {
            float xyz[3];
            if (in.Read(xyz, sizeof(xyz)) != sizeof(xyz)) return false;
            patch.x[k] = xyz[0] * 0.01f, patch.y[k] = xyz[1] * 0.01f, patch.z[k] = xyz[2] * 0.01f;
            maxX = std::max(maxX, std::fabs(patch.x[k]));
            maxY = std::max(maxY, std::fabs(patch.y[k]));
            minZ = std::min(minZ, patch.z[k]);
        }
    }
    const float largest = std::max(maxX, maxY);
    const float scale = largest > 0 ? 1.0f / largest : 1.0f;
    const float d = minZ - depthOffset;
    for (Patch& patch : patches)
        for (size_t k = 0; k < patch.x.size(); ++k) {
            patch.x[k] *= scale, patch.y[k] *= scale;
            patch.z[k] = (patch.z[k] - d) * scale;
        }
    set->patches = std::move(patches);
    *aspect = maxY > 0 ? maxX / maxY : 1.0f;
    return true;
}

bool Read3dsBytes(const uint8_t* data, size_t size, Mesh* mesh, float* aspect) {
    ByteStream in(data, size);
    std::vector<float> positions;
    std::vector<uint16_t> faces;
    std::vector<uint32_t> groups;
    for (;;) {
        const size_t start = in.Position();
        uint16_t id = 0;
        uint32_t length = 0;
        if (!in.Get(&id) || !in.Get(&length)) break;
        switch (id) {
            case 0x4D4D:
            case 0x3D3D:
            case 0x4100:
                break;
            case 0x4000: {
                char c = 1;
                while (in.Get(&c) && c) {
                }
                break;
            }
            case 0x4110: {
                uint16_t count = 0;
                if (!in.Get(&count) || in.Remaining() < count * 12u) return false;
                positions.resize(count * 3u);
                in.Read(positions.data(), count * 12u);
                break;
            }
            case 0x4120: {
                uint16_t count = 0;
                if (!in.Get(&count) || in.Remaining() < count * 8u) return false;
                faces.resize(count * 3u);
                groups.clear();
                for (uint16_t i = 0; i < count; ++i) {
                    uint16_t abcf[4] = {};
                    in.Read(abcf, sizeof(abcf));
                    // The file winds the other way round.
                    faces[i * 3] = abcf[0], faces[i * 3 + 1] = abcf[2], faces[i * 3 + 2] = abcf[1];
                }
                break;
            }
            case 0x4150: {
                const size_t count = faces.size() / 3;
                if (in.Remaining() < count * 4) return false;
                groups.resize(count);
                in.Read(groups.data(), count * 4);
                break;
            }
            default:  // the local axes, the version and every unknown chunk are skipped whole
                if (length < 6) return false;
                in.Seek(start + length);
                break;
        }
    }
    const size_t vertexCount = positions.size() / 3;
    for (uint16_t index : faces)
        if (index >= vertexCount) return false;
    float maxX = -1.0f, maxY = -1.0f;
    for (size_t v = 0; v < vertexCount; ++v) {
        maxX = std::max(maxX, std::fabs(positions[v * 3]));
        maxY = std::max(maxY, std::fabs(positions[v * 3 + 1]));
    }
    *aspect = maxY > 0 ? maxX / maxY : 1.0f;
    float largest = std::max(maxX, maxY);
    if (largest <= 0) largest = 1.0f;
    for (float& c : positions) c /= largest;
    // Faces of different smoothing groups meet at a crease: each further group gets its own copy of
    // the vertex.
    if (!groups.empty()) {
        for (size_t v = 0; v < positions.size() / 3; ++v) {
            std::vector<size_t> users;
            for (size_t f = 0; f < groups.size(); ++f)
                for (int k = 0; k < 3; ++k)
                    if (faces[f * 3 + k] == v) users.push_back(f);
            bool first = true;
            while (!users.empty()) {
                std::vector<size_t> group{users.front()};
                users.erase(users.begin());
                uint32_t mask = groups[group.front()];
                for (bool grew = mask != 0; grew;) {
                    grew = false;
                    for (size_t i = 0; i < users.size(); ++i)
                        if (groups[users[i]] & mask) {
                            mask |= groups[users[i]];
                            group.push_back(users[i]);
                            users.erase(users.begin() + static_cast<ptrdiff_t>(i));
                            grew = true;
                            break;
                        }
                }
                if (!first) {
                    if (positions.size() / 3 >= 65535) return false;
                    const uint16_t copy = static_cast<uint16_t>(positions.size() / 3);
                    positions.insert(positions.end(), {positions[v * 3], positions[v * 3 + 1], positions[v * 3 + 2]});
                    for (size_t f : group)
                        for (int k = 0; k < 3; ++k)
                            if (faces[f * 3 + k] == v) faces[f * 3 + k] = copy;
                }
                first = false;
            }
        }
    }
    std::vector<float> normals(positions.size(), 0.0f);
    for (size_t f = 0; f < faces.size() / 3; ++f) {
        const uint16_t i[3] = {faces[f * 3], faces[f * 3 + 1], faces[f * 3 + 2]};
        const int before[3] = {2, 0, 1}, after[3] = {1, 2, 0};
        for (int k = 0; k < 3; ++k) {
            float n[3];
            AngleWeightedNormal(n, &positions[i[k] * 3u], &positions[i[before[k]] * 3u], &positions[i[after[k]] * 3u]);
            for (int c = 0; c < 3; ++c) normals[i[k] * 3u + c] += n[c];
        }
    }
    for (size_t v = 0; v < normals.size() / 3; ++v) {
        float* n = &normals[v * 3];
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (length > 0) n[0] /= length, n[1] /= length, n[2] /= length;
    }
    mesh->positions = std::move(positions);
    mesh->normals = std::move(normals);
    mesh->faces = std::move(faces);
    return true;
}

std::recursive_mutex& Render3DLock() { return TheLock(); }

void Render3DInitModule() {
    std::lock_guard lock(TheLock());
    ProbePlatform(S());
}

void Render3DTermModule(bool processEnding) {
    std::lock_guard lock(TheLock());
    State& s = S();
    if (!processEnding) {
        if (const MesaFunctions* gl = s.context ? Mesa() : nullptr) gl->OSMesaDestroyContext(s.context);
    }
    s.context = nullptr;
    FlushRenderCache(s);
    s.buffer = {};
    s.currentBuffer = nullptr;
    s.composite = {};
    FreeModels(s);
}

void BuildRender3DRequest(CDrawable* mapping, const RECT* rect, COLORREF c, COLORREF f, unsigned long style,
                          Render3DRequest* request) {
    Render3DRequest& q = *request;
    q = Render3DRequest{};
    const unsigned long mode = style & kColorModeMask;
    if (mode == kColorGrey) c = 0x7F7F7F;
    if (mode == kColorNormal || mode == kColorGrey) {
        const float k = 200.0f / std::sqrt(60000.0f);
        const float m = k / (32.0f - 33.0f * k);
        int back[3], lit[3];
        const int color[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
        for (int i = 0; i < 3; ++i) {
            back[i] = 2 * ((255 - color[i]) / 3);
            lit[i] = std::max(0, static_cast<int>(color[i] - k * color[i] - m * back[i]));
        }
        q.foreground = c & 0xFFFFFF;
        q.background = RGB(back[0], back[1], back[2]);
        q.lit = RGB(lit[0], lit[1], lit[2]);
        q.alpha = 255;
    } else if (mode == kColorShadow) {
        q.alpha = 77;
    } else {
        q.foreground = c & 0xFFFFFF;
        q.background = f & 0xFFFFFF;
        q.alpha = 255;
    }
    if (style & kStyleBlackShadow) q.foreground = q.background = 0, q.alpha = 77;
    CDrawable* drawable = mapping ? mapping : CDrawableThreadState::Get().Active();
    if (rect && drawable) {
        q.full = *rect;
        drawable->LPtoDP(&q.full);
        RECT bounds;
        drawable->GetBounds(&bounds);
        if (Empty(bounds)) {
            q.visible = q.full;  // a drawable without bounds does not limit the image
        } else {
            drawable->LPtoDP(&bounds);
            InflateRect(&bounds, 1, 1);
            q.visible = Intersect(bounds, q.full);
        }
    }
    q.model = style & kModelMask;
    q.colorMode = static_cast<uint16_t>(mode);
    const int rotation = static_cast<int>((style & kRotationMask) >> 12);
    if (rotation) {
        std::array<float, 16> m{};
        m[10] = m[15] = 1;
        const float blocks[4][4] = {{1, 0, 0, 1}, {0, -1, 1, 0}, {-1, 0, 0, -1}, {0, 1, -1, 0}};
        m[0] = blocks[rotation][0], m[1] = blocks[rotation][1], m[4] = blocks[rotation][2], m[5] = blocks[rotation][3];
        q.rotation = m;
    }
    q.flags = style & 0xFFFF0000;
    if (rotation == 1 || rotation == 3) q.flags |= kFlagQuarterTurn;
}

int Render3DImage(CDrawable* drawable, Render3DRequest& request) {
    std::lock_guard lock(TheLock());
    State& s = S();
    if (!s.probed) ProbePlatform(s);
    if (Empty(request.visible) || Empty(request.full)) return RenderTile(s, drawable, request);
    const RECT area = request.visible;
    const int result = ForEachTile(area, request.hitPoint, [&](const RECT& tile) {
        request.visible = tile;
        return RenderTile(s, drawable, request);
    });
    request.visible = area;
    return result;
}

int DrawSmoothPolyline(CDrawable* drawable, const POINT* points, int segments, const RECT& bounds) {
    std::lock_guard lock(TheLock());
    State& s = S();
    if (segments < 1 || Empty(bounds) || !drawable) return 0;
    return ForEachTile(bounds, std::nullopt, [&](const RECT& tile) {
        RECT extended = tile;
        extended.left -= 1, extended.top -= 1;
        return SmoothLineTile(s, drawable, points, segments, extended) ? 1 : -1;
    });
}

RenderCounters GetRenderCounters() {
    std::lock_guard lock(TheLock());
    return S().counters;
}

void ResetRenderer(const char* mesaPath) {
    std::lock_guard lock(TheLock());
    State& s = S();
    if (s.context)
        if (const MesaFunctions* gl = Mesa()) gl->OSMesaDestroyContext(s.context);
    s.context = nullptr;
    s.currentBuffer = nullptr;
    s.busy = false;
    FlushRenderCache(s);
    s.lastSlot = -1;
    s.nextSlot = 0;
    s.repeats = 0;
    ResetMesaBinding(mesaPath);
}

ModelInfo DescribeModel(int index) {
    std::lock_guard lock(TheLock());
    State& s = S();
    if (!s.modelsReady) {
        s.modelsReady = true;
        s.models = {};
    }
    ModelInfo info;
    ModelRecord* record = nullptr;
    if (index < 0 || !LoadModel(s, static_cast<unsigned long>(index), &record)) return info;
    info.kind = record->kind;
    info.aspect = record->aspect;
    info.patches = record->patches.patches.size();
    info.vertices = record->mesh.positions.size() / 3;
    info.faces = record->mesh.faces.size() / 3;
    info.lowestZ = 9999.0f;
    for (const Patch& p : record->patches.patches)
        for (float z : p.z) info.lowestZ = std::min(info.lowestZ, z);
    return info;
}

}  // namespace pellavo
