// The simulated frame grabber's inner model: boards, the handles of interfaces, sessions, buffer lists and
// pulses, and the one lock that guards them.
//
// Locking: every object's state is guarded by Lock(), and every wait of the driver (frames, triggers,
// signals, stepped frames) waits on Changed(). Pixels are written outside the lock, into a buffer that
// the writing thread has claimed under it. Threads are joined with the lock released.
#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tavo/status.h"
#include "tavo/types.h"

namespace tv {

// ---- Failures ----

// Thrown inside the driver to end the current exported call with a status.
struct Failure {
    int32_t status;
};
[[noreturn]] inline void Raise(int32_t status) { throw Failure{status}; }
inline void Require(bool condition, int32_t status) {
    if (!condition) Raise(status);
}
template <class T>
T* RequirePointer(T* pointer) {
    Require(pointer != nullptr, IMG_ERR_BADARG);
    return pointer;
}

// The edge of every exported function: a planned failure or warning of a test (hvtavouSimFailCall), one
// catch for everything thrown, and the calling thread's last error on failure.
int32_t RunExport(const char* function, int32_t (*body)(void*), void* context) noexcept;
template <class Body>
int32_t Export(const char* function, Body&& body) noexcept {
    return RunExport(
        function, [](void* context) -> int32_t { return (*static_cast<Body*>(context))(); }, &body);
}

const char* FindStatusText(int32_t status);
void SetLastStatus(int32_t status);
int32_t TakeLastStatus();

std::mutex& Lock();
std::condition_variable& Changed();
using Guard = std::unique_lock<std::mutex>;

// ---- Boards ----

// One row of the board table.
struct BoardRow {
    std::string name;   // interface name
    std::string model;  // display name
    uint32_t pciId = 0;
    uint32_t serialNumber = 0;
    uint32_t revision = 0;
    uint32_t boardType = 0;  // decimal digits, one a nibble
    uint32_t ports = 1;
    uint32_t bitsPerPixel = 8;  // 8 or 10 for mono cameras, 32 for a colour camera
    bool colour = false;        // colour camera and colour decoder
    uint32_t snapColour = 0;    // 0 none, 1 RGB snap colour, 2 also composite
    bool scaling = true;
    bool userLuts = true;
    bool fields = true;  // interlaced camera: field modes
    bool variableHeight = false;
    bool encoder = true;
    bool isolatedLines = true;
    bool device5101 = false;  // the old model: no trigger filters, encoder, isolated lines, capture stop
    bool analogue = true;     // reference levels and NTSC set-up
    uint32_t width = 640, height = 480, left = 113, top = 19;
    uint32_t framesPerSecond = 30;
    uint32_t externalLines = 8, busLines = 7, isolatedInputs = 3, isolatedOutputs = 3;
    uint32_t inputs = 4;  // camera channels
    uint32_t taps = 1;
    uint32_t onboardMemory = 0;  // bytes, 0 none
    uint32_t clockFrequency = 12272727;
    uint32_t calibrationTime = 0;
};

struct LineKey {
    uint32_t type = 0, number = 0;
    auto operator<=>(const LineKey&) const = default;
};

struct Session;
struct Pulse;

// The state of one physical board, shared by every open of it.
struct Board {
    BoardRow row;
    uint32_t timing = kTavoTimingFreeRunning;
    uint32_t framesPerSecond = 30;
    uint64_t stepCredit = 0;     // stepped frames not yet taken
    uint64_t stepsInFlight = 0;  // stepped frames taken and not yet written (or skipped, or lost)
    int32_t beltSpeed = 4;       // pixels a frame
    uint32_t nextFrame = 0;
    std::map<LineKey, uint32_t> outsideLevels;  // what the outside world puts on the inputs
    std::map<LineKey, uint64_t> rises, falls;   // transitions of the levels, for triggers and waits
    int64_t encoderPosition = 0;
    std::vector<Session*> sessions;  // open sessions, for driven lines
    std::vector<Pulse*> pulses;      // running pulses
};

// The board table in use; replaced only while no handle is open.
std::vector<std::shared_ptr<Board>>& Boards();
std::shared_ptr<Board> FindBoard(const char* name);  // raises IMG_ERR_NOIF
void LoadBoardTable(const char* settingsFile);       // null: the built-in table
void EnsureBoardTable();

// ---- Attributes ----

// The value of every settable attribute of one interface or session, by attribute table index.
struct Settings {
    std::vector<double> values;
};
Settings DefaultSettings(const BoardRow& row);
// Reads or writes one attribute of an interface (session null) or a session.
void GetAttribute(const Board& board, uint32_t port, const Settings& settings, const Session* session,
                  uint32_t attribute, void* value);
void SetAttribute(Board& board, Settings& settings, Session* session, uint32_t attribute, uintptr_t value);
double Setting(const Settings& settings, uint32_t attribute);  // a settable attribute's value
// The bytes per pixel of the image representation for the board's camera.
uint32_t BytesPerPixel(const BoardRow& row, const Settings& settings);

// ---- Handles ----

enum class Kind { Interface, Session, BufferList, Pulse };

struct Object {
    Kind kind;
    uint32_t id = 0;
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
};

uint32_t AddHandle(std::shared_ptr<Object> object);  // under the lock
void RemoveHandle(uint32_t id);
std::shared_ptr<Object> FindHandle(uint32_t id);
template <class T>
std::shared_ptr<T> Find(uint32_t id, Kind kind) {
    std::shared_ptr<Object> object = FindHandle(id);
    Require(object != nullptr && object->kind == kind, IMG_ERR_BADID);
    return std::static_pointer_cast<T>(object);
}
uint32_t CountHandles();

struct Interface : Object {
    Interface() : Object(Kind::Interface) {}
    std::shared_ptr<Board> board;
    uint32_t port = 0;
    Settings settings;
    std::vector<uint32_t> sessions;
};

struct BufferElement {
    uintptr_t address = 0;
    uintptr_t size = 0;
    uintptr_t skipCount = 0;
    uintptr_t channel = 0;
    uintptr_t command = kTavoCommandNext;
    uintptr_t lines = 0;
};

struct BufferList : Object {
    BufferList() : Object(Kind::BufferList) {}
    std::vector<BufferElement> elements;
    bool locked = false;
    uint32_t session = 0;  // the session it is configured into
};

struct Trigger {
    uint32_t polarity = 0;
    uint32_t timeout = 0;
    uint32_t action = kTavoTriggerNone;
};
struct Drive {
    uint32_t polarity = 0;
    uint32_t action = kTavoDriveDisabled;
};
struct LineTrigger {
    LineKey line;
    uint32_t polarity = 0;
    uint32_t skip = 0;
    bool enabled = false;
};

// One asynchronous signal wait and its driver thread.
struct SignalWait {
    LineKey signal;
    uint32_t polarity = 0;
    bool secondForm = false;
    uint32_t firstFormId = 0;
    TavoSignalCallback callback = nullptr;
    TavoSignalCallback2 callback2 = nullptr;
    void* userData = nullptr;
    bool cancelled = false;
    std::thread thread;
};

struct Session : Object {
    Session() : Object(Kind::Session) {}
    std::shared_ptr<Board> board;
    uint32_t interfaceId = 0;
    uint32_t port = 0;
    Settings settings;
    uint32_t roiTop = 0, roiLeft = 0, roiWidth = 0, roiHeight = 0;
    std::string shutter = "Off";
    bool closed = false;  // waits of other threads end

    // Buffers.
    std::shared_ptr<BufferList> list;
    std::vector<uint8_t> snapBuffer;  // imgSnap's own buffer
    std::vector<int64_t> slotFrame;   // buffer number written into each element, -1 none
    int64_t writingSlot = -1;         // element being written
    int64_t heldSlot = -1;

    // The acquisition.
    std::thread thread;
    bool acquiring = false;  // the thread has not finished
    bool stopRequested = false;
    bool synchronous = false;
    int32_t acquisitionStatus = 0;
    uint64_t frameCount = 0;       // buffers written
    int64_t lastValidBuffer = -1;  // element
    int64_t lastValidFrame = -1;   // buffer number
    uint64_t lostFrames = 0;
    uint64_t bufferNumber = 0;  // buffers visited

    // Occurrences of the status signals.
    uint64_t acquisitionStarts = 0, acquisitionDones = 0, frameStarts = 0, frameDones = 0;

    // Lines.
    std::map<LineKey, Trigger> triggers;
    std::map<LineKey, Drive> drives;
    std::map<LineKey, LineKey> routes;  // destination -> source
    LineTrigger lineTrigger;
    uint32_t busLinesInUse = 0;
    std::vector<std::shared_ptr<SignalWait>> waits;

    // User lookup tables, by table bit (kTavoUserLut...), as 16-bit entries.
    std::map<uint32_t, std::vector<uint16_t>> userLuts;
};

struct Pulse : Object {
    Pulse() : Object(Kind::Pulse) {}
    uint32_t timebase = 0, delay = 0, width = 0;
    LineKey signal;
    uint32_t signalPolarity = 0;
    LineKey output;
    uint32_t outputPolarity = 0;
    uint32_t mode = kTavoPulseTrain;
    uint32_t session = 0;
    std::shared_ptr<Board> board;
    bool running = false;
    // The trigger: time (microseconds) or scaled encoder count it came at; unset before it comes.
    bool triggered = false;
    double triggerAt = 0;
    uint64_t triggerBaseline = 0;
};

// ---- Sessions and acquisition (acquisition.cpp) ----

void CloseSession(Guard& guard, const std::shared_ptr<Session>& session);
void StopAcquisition(Guard& guard, Session& session);

// ---- Lines and signals (signals.cpp) ----

// Whether the line is valid for the board in that use.
enum class LineUse { Input, Output, Read, Signal };
void CheckLine(const BoardRow& row, LineKey line, LineUse use);
LineKey LineFromFirstForm(uint32_t id);  // raises IMG_ERR_BADLINE
uint32_t LineLevel(const Board& board, LineKey line);
// How many times the signal occurred (for a line: assertions at that polarity).
uint64_t Occurrences(const Board& board, const Session* session, LineKey signal, uint32_t polarity);
void RecordLevelChange(Board& board, LineKey line, uint32_t before, uint32_t after);
void CancelWaits(Guard& guard, Session& session);
void StopSessionPulses(Session& session);
void StopPulse(Pulse& pulse);
double NowMicroseconds();

// ---- The picture (scene.cpp) ----

// Renders the camera's picture of a frame, before the board: 8-bit BGR, window width x height.
void RenderScene(const BoardRow& row, int32_t beltSpeed, uint32_t frame, uint8_t* bgr, std::size_t stride);
struct FrameRequest {
    const BoardRow* row;
    const Settings* settings;
    const Session* session;
    int32_t beltSpeed;
    uint32_t frame;
    uint32_t lines;  // rows of the region to write
    uint8_t* destination;
    std::size_t stride;  // bytes
};
// Makes the frame as the session's settings ask and writes the region's rows at the stride.
void WriteFrame(const FrameRequest& request);

}  // namespace tv
