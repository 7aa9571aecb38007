// Sessions, buffer lists and the acquisition thread of each session; snaps, held buffers, user lookup
// tables, saving and plotting.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "text/utf8_text.h"
#include "libraries/tavo/core/driver.h"
#include "tavo/tavo.h"

namespace tv {
namespace {

using Clock = std::chrono::steady_clock;
// A count of 0 is refused along with counts above this bound, so the acquisition loop can take
// element 0 without testing for an empty list.
constexpr uint32_t kMaxBuffers = 65536;

// The scale attributes hold 0 for no scaling. Values up to 1 become divisor 1, so ScaledWindow can
// divide without a zero test; 4 stays 4.
uint32_t Scale(const Settings& settings, uint32_t attribute) {
    const double value = Setting(settings, attribute);
    return value <= 1 ? 1u : static_cast<uint32_t>(value);
}

// A size without a position: imgSessionConfigureROI checks a region's offset plus its size against
// it.
struct Window {
    uint32_t width, height;
};
// The acquisition window after field mode and scaling: what a region lies in.
Window ScaledWindow(const BoardRow& row, const Settings& settings) {
    // Field mode halves the height before the vertical scale divides it, and each division drops
    // its remainder. A 640 x 480 camera in field mode with horizontal scale 4 and vertical scale 2
    // gives 160 x 120.
    const bool field = Setting(settings, kTavoAttrFrameField) == double{kTavoFieldMode};
    return {row.width / Scale(settings, kTavoAttrHorizontalScale),
            (field ? row.height / 2 : row.height) / Scale(settings, kTavoAttrVerticalScale)};
}

// A pitch of 0 means that rows follow each other without a gap, so the pitch then follows the
// region when its width changes. Use this instead of the raw attribute wherever a stride is
// needed.
uint32_t RowPixels(const Session& session) {
    const auto value = static_cast<uint32_t>(Setting(session.settings, kTavoAttrRowPixels));
    return value == 0 ? session.roiWidth : value;
}

// The bytes a buffer needs for the region at the row pitch.
uint64_t BytesNeeded(const Session& session) {
    // The last row counts only its own width, so a buffer may end right after its last pixel. At
    // one byte per pixel, a 100 x 3 region with pitch 128 needs 128 * 2 + 100 = 356 bytes. The
    // height must be at least 1, or the subtraction wraps.
    const uint64_t bytes = BytesPerPixel(session.board->row, session.settings);
    return bytes * (uint64_t{RowPixels(session)} * (session.roiHeight - 1) + session.roiWidth);
}

// With a pitch below the region's width, each row would run into the next one. A pitch of 0
// passes, since it stands for the width itself.
void CheckLayout(const Session& session) { Require(RowPixels(session) >= session.roiWidth, IMG_ERR_ROWPIX); }

// Runs when a list is configured and again at each start, because the region can change in between
// and the same buffers may then be too small. The size compared is the one the caller declared;
// the memory behind the address cannot be measured here.
void CheckList(const Session& session, const BufferList& list) {
    CheckLayout(session);
    const uint64_t needed = BytesNeeded(session);
    for (const BufferElement& element : list.elements) {
        Require(element.address != 0, IMG_ERR_BUFADDR);
        Require(element.command == kTavoCommandNext || element.command == kTavoCommandLoop ||
                    element.command == kTavoCommandStop,
                IMG_ERR_BUFCMD);
        Require(element.size >= needed, IMG_ERR_BUFSMALL);
        Require(element.channel < session.board->row.inputs, IMG_ERR_BADVAL);
    }
}

// Must be entered with the lock held. The acquisition thread needs that lock to finish, so it is
// given up during the join. The thread object is moved out first, so that a second caller arriving
// meanwhile finds nothing to join. Session state may have changed on return, and callers that
// depend on it test it again.
void JoinThread(Guard& guard, Session& session) {
    if (!session.thread.joinable()) return;
    std::thread thread = std::move(session.thread);
    guard.unlock();
    thread.join();
    guard.lock();
}

// Waits for the camera's next frame. deadline: synchronous calls only.
// A stepped frame is in flight from its tick until FinishStep.
int32_t WaitFrameTick(Guard& guard, Session& session, Clock::time_point& nextTick,
                      const std::optional<Clock::time_point>& deadline, bool& stepped) {
    stepped = false;
    Board& board = *session.board;
    for (;;) {
        // The stop request is tested before the deadline, so an abort that coincides with a
        // timeout counts as a stop, which the thread later turns into success.
        if (session.stopRequested) return IMG_ERR_NOACQ;
        if (deadline && Clock::now() >= *deadline) return IMG_ERR_TIMEOUT;
        // In stepped timing each credit lets exactly one frame through. The credit is taken and
        // the frame counted as in flight under the same lock, so no other thread sees a state
        // where the step is in neither count.
        if (board.timing == kTavoTimingStepped) {
            if (board.stepCredit > 0) {
                --board.stepCredit;
                ++board.stepsInFlight;
                stepped = true;
                return 0;
            }
        } else if (board.timing == kTavoTimingFreeRunning) {
            // 25 frames per second give a period of 40000 microseconds. The lower bound of 1 keeps
            // a rate of 0 from dividing by zero.
            const auto period = std::chrono::microseconds(1000000 / std::max(1u, board.framesPerSecond));
            const auto now = Clock::now();
            // With a 40 ms period and a tick due at 100, arriving at 130 keeps the rhythm and the
            // next tick is due at 140. Arriving at 190 moves the due tick to 190, so one frame
            // comes at once and the next at 230.
            if (nextTick + period < now) nextTick = now;  // behind: no burst of frames
            if (now >= nextTick) {
                nextTick += period;
                return 0;
            }
            // Sleeps until the tick or the deadline, whichever is earlier. A notification can end
            // the sleep sooner, so the loop then tests the stop request, the deadline and the
            // timing mode afresh.
            Clock::time_point until = nextTick;
            if (deadline) until = std::min(until, *deadline);
            Changed().wait_until(guard, until);
            continue;
        }
        // Reached when stepped timing has no credit left and when the camera is stalled. Neither
        // has a due time, so only a notification or the deadline ends the wait.
        if (deadline) {
            Changed().wait_until(guard, *deadline);
        } else {
            Changed().wait(guard);
        }
    }
}

// Waits until the signal has occurred more often than baseline; then baseline follows it.
int32_t WaitOccurrence(Guard& guard, Session& session, LineKey line, uint32_t polarity, uint64_t& baseline,
                       const std::optional<Clock::time_point>& deadline, uint64_t needed = 1) {
    const Board& board = *session.board;
    for (;;) {
        if (session.stopRequested) return IMG_ERR_NOACQ;
        // Counts are compared instead of waiting for an edge, so an occurrence that falls between
        // two waits is not lost.
        const uint64_t count = Occurrences(board, &session, line, polarity);
        if (count >= baseline + needed) {
            // The baseline jumps to the present count, not just by the number needed. From
            // baseline 5, a count of 8 satisfies a wait for one occurrence and leaves 8, so the
            // two extra ones do not release later waits.
            baseline = count;
            return 0;
        }
        if (deadline) {
            if (Clock::now() >= *deadline) return IMG_ERR_TIMEOUT;
            Changed().wait_until(guard, *deadline);
        } else {
            Changed().wait(guard);
        }
    }
}

// Holds a copy of the trigger, so changing or clearing the session's triggers leaves a running
// acquisition waiting for what it was started with.
struct ArmedTrigger {
    LineKey line;
    Trigger trigger;
    uint64_t baseline = 0;
};

// Does nothing unless a stepped frame is in flight, and clears the flag, so it can be called
// again. The acquisition thread relies on this: it calls it after each frame and once more at its
// end, for frames cut short by a failure.
void FinishStep(Board& board, bool& stepped) {
    if (!stepped) return;
    --board.stepsInFlight;
    stepped = false;
    Changed().notify_all();
}

// The triggers of an acquisition, with the occurrences counted when it started.
struct ArmedTriggers {
    // One trigger for each action. The line trigger lives outside the session's trigger table, so
    // its baseline is kept separately.
    std::optional<ArmedTrigger> start, retrigger, each, stop;
    uint64_t lineBaseline = 0;
};

// Runs on the starting caller's thread with the lock held. An occurrence that comes after the
// start but before the new thread's first wait therefore still counts. If two lines have the same
// action, the one met last replaces the other.
ArmedTriggers ArmTriggers(const Session& session) {
    const Board& board = *session.board;
    ArmedTriggers armed;
    for (const auto& [line, trigger] : session.triggers) {
        const ArmedTrigger one{line, trigger, Occurrences(board, &session, line, trigger.polarity)};
        if (trigger.action == kTavoTriggerStart) armed.start = one;
        if (trigger.action == kTavoTriggerRetrigger) armed.retrigger = one;
        if (trigger.action == kTavoTriggerEachBuffer) armed.each = one;
        if (trigger.action == kTavoTriggerStop) armed.stop = one;
    }
    if (session.lineTrigger.enabled) {
        armed.lineBaseline = Occurrences(board, &session, session.lineTrigger.line, session.lineTrigger.polarity);
    }
    return armed;
}

// The two shared pointers keep the session and list alive even when their handles are removed. The
// lock is held throughout, except while waiting and while pixels are written. Each round passes
// the due triggers, then skipped frames, the frame tick and the line trigger; it then writes the
// buffer, publishes the result and follows the buffer's command.
void AcquisitionThread(std::shared_ptr<Session> shared, std::shared_ptr<BufferList> list, ArmedTriggers armed) {
    Session& session = *shared;
    Guard guard(Lock());
    Board& board = *session.board;
    int32_t status = 0;
    bool stepped = false;
    // An exception leaving a thread would end the process. Here it becomes the acquisition's
    // status, and the closing steps below still run, so nobody waits for an end that does not
    // come.
    try {
        auto& [start, retrigger, each, stop, lineBaseline] = armed;
        const auto frameTimeout = [&] {
            return std::chrono::milliseconds(static_cast<int64_t>(Setting(session.settings, kTavoAttrFrameTimeout)));
        };
        // Asynchronous acquisitions wait without limit. In a synchronous one a trigger timeout of
        // 0 falls back to the frame timeout, read anew at each call. Each wait gets its own
        // deadline, so three untriggered buffers at 1000 ms may take nearly 3000 ms in total.
        const auto deadlineFor = [&](uint32_t milliseconds) -> std::optional<Clock::time_point> {
            if (!session.synchronous) return std::nullopt;
            return Clock::now() + (milliseconds != 0 ? std::chrono::milliseconds(milliseconds) : frameTimeout());
        };
        Clock::time_point nextTick = Clock::now();
        std::size_t element = 0;
        bool stopSeen = false;
        uint64_t afterStop = 0;
        bool first = true;
        while (status == 0 && !session.stopRequested) {
            if (first && start)
                status = WaitOccurrence(guard, session, start->line, start->trigger.polarity, start->baseline,
                                        deadlineFor(start->trigger.timeout));
            // A retrigger is awaited whenever the loop is back at the first element, so it starts
            // a whole pass over the list and not a single buffer.
            if (status == 0 && !first && element == 0 && retrigger) {
                status = WaitOccurrence(guard, session, retrigger->line, retrigger->trigger.polarity,
                                        retrigger->baseline, deadlineFor(retrigger->trigger.timeout));
            }
            // The first pass needs its retrigger as well, after the start trigger if there is one.
            // Both are counted from arming, so a retrigger that occurred before the start trigger
            // already satisfies this wait.
            if (status == 0 && first && retrigger) {
                status = WaitOccurrence(guard, session, retrigger->line, retrigger->trigger.polarity,
                                        retrigger->baseline, deadlineFor(retrigger->trigger.timeout));
            }
            if (status == 0 && each)
                status = WaitOccurrence(guard, session, each->line, each->trigger.polarity, each->baseline,
                                        deadlineFor(each->trigger.timeout));
            first = false;
            if (status != 0) break;
            BufferElement& target = list->elements[element];
            // Skipped frames use up ticks and image numbers but no buffer number. With a skip
            // count of 2, three ticks pass, the board's frame number advances by 3 and the
            // session's buffer number by 1.
            for (uintptr_t skip = 0; status == 0 && skip < target.skipCount; ++skip) {
                status = WaitFrameTick(guard, session, nextTick, deadlineFor(0), stepped);
                if (status == 0) ++board.nextFrame;  // a skipped frame is seen by nobody
                FinishStep(board, stepped);
            }
            if (status == 0) status = WaitFrameTick(guard, session, nextTick, deadlineFor(0), stepped);
            if (status == 0 && session.lineTrigger.enabled) {
                // Every line of the frame waits for its trigger.
                const uint64_t needed = uint64_t{session.roiHeight} * (uint64_t{session.lineTrigger.skip} + 1);
                // A region of 480 lines with a skip of 1 needs 480 * 2 = 960 occurrences. They are
                // awaited as one total, and counted from where the previous frame's wait ended, so
                // those that arrive between frames count too.
                status = WaitOccurrence(guard, session, session.lineTrigger.line, session.lineTrigger.polarity,
                                        lineBaseline, deadlineFor(0), needed);
            }
            if (status != 0) break;
            // The frame number selects the image and is shared by the board's sessions, while the
            // buffer number counts this session's frames. Both are taken before the held-buffer
            // test, so a lost frame leaves a gap in the buffer numbers that a caller can notice.
            const uint32_t frame = board.nextFrame++;
            const uint64_t bufferNumber = session.bufferNumber++;
            ++session.frameStarts;
            Changed().notify_all();
            const bool shielded = Setting(session.settings, kTavoAttrShieldHeldBuffer) != 0;
            // A lost frame still counts as started and done, so signal waits and stepping go on,
            // but it leaves the frame count and last valid buffer alone. With the shield off, a
            // held buffer is written like any other.
            if (shielded && session.heldSlot == static_cast<int64_t>(element)) {
                ++session.lostFrames;  // the held buffer is not touched
            } else {
                uint32_t lines = session.roiHeight;
                if (board.row.variableHeight && Setting(session.settings, kTavoAttrVariableHeight) != 0) {
                    // Varies the height from frame to frame between half the region, rounded up,
                    // and all of it. For 480 lines, frame 10 gives 370 % 241 = 129 and so 351
                    // lines. A one-line region stays at one line.
                    lines = session.roiHeight - (frame * 37u) % (session.roiHeight / 2 + 1);
                }
                // The frame is made from copies, so that the session may change while it is written.
                const BoardRow row = board.row;
                const Settings settings = session.settings;
                // This stand-alone session has no thread, list or handle and carries just the
                // fields copied below. If WriteFrame comes to read another session field, that
                // field must be copied here too.
                Session view;
                view.board = session.board;
                view.roiTop = session.roiTop;
                view.roiLeft = session.roiLeft;
                view.roiWidth = session.roiWidth;
                view.roiHeight = session.roiHeight;
                view.shutter = session.shutter;
                view.userLuts = session.userLuts;
                view.settings = settings;
                // The request points at the local row, settings and view, so they must stay alive
                // until WriteFrame returns. The last value is the stride in bytes, not pixels.
                const FrameRequest request{&row,
                                           &settings,
                                           &view,
                                           board.beltSpeed,
                                           frame,
                                           lines,
                                           reinterpret_cast<uint8_t*>(target.address),
                                           std::size_t{BytesPerPixel(row, settings)} * RowPixels(session)};
                // Marked before the lock is released, so that imgSessionExamineBuffer does not
                // hand out a half-written buffer. Other calls can run while the pixels are made.
                session.writingSlot = static_cast<int64_t>(element);
                guard.unlock();
                try {
                    WriteFrame(request);
                } catch (...) {
                    // The lock must be held again before the exception moves on, because the code
                    // after the outer handlers changes shared state. Clearing the slot keeps later
                    // examine calls from seeing a write that has ended.
                    guard.lock();
                    session.writingSlot = -1;
                    throw;
                }
                guard.lock();
                session.writingSlot = -1;
                // These results change together under the lock, so a waiter that sees the new last
                // valid frame also finds its slot, line count and buffer number in place.
                target.lines = lines;
                session.slotFrame[element] = static_cast<int64_t>(bufferNumber);
                ++session.frameCount;  // only now that the pixels are there
                session.lastValidBuffer = static_cast<int64_t>(element);
                session.lastValidFrame = static_cast<int64_t>(bufferNumber);
            }
            ++session.frameDones;
            FinishStep(board, stepped);
            Changed().notify_all();
            // The frame after which the stop trigger is first seen is not one of the additional
            // buffers. With kTavoAttrCaptureStopBuffers at 2, that frame leaves the counter at 0,
            // the next two raise it to 2 and the loop ends; with 0 it ends at once.
            if (stop && !stopSeen) {
                stopSeen = Occurrences(board, &session, stop->line, stop->trigger.polarity) > stop->baseline;
            } else if (stopSeen) {
                ++afterStop;
            }
            if (stopSeen &&
                afterStop >= static_cast<uint64_t>(Setting(session.settings, kTavoAttrCaptureStopBuffers))) {
                break;
            }
            const uintptr_t command = target.command;
            if (command == kTavoCommandStop) break;
            // Only a loop command in an asynchronous acquisition returns to the first element, and
            // it does so from any position in the list. A synchronous one ends there, because its
            // caller would otherwise wait forever. The last element ends the pass even when its
            // command is to go on.
            if (command == kTavoCommandLoop || element + 1 == list->elements.size()) {
                if (session.synchronous || command != kTavoCommandLoop) break;  // one pass
                element = 0;
            } else {
                ++element;
            }
        }
    } catch (const Failure& failure) {
        status = failure.status;
    } catch (...) {
        status = IMG_ERR_INTERNAL;
    }
    FinishStep(board, stepped);
    // Waits report a stop request as an error to get out of the loop. A stop that was asked for is
    // a normal end, so it is stored as success, while timeouts and failures keep their status.
    if (status == IMG_ERR_NOACQ && session.stopRequested) status = 0;
    // The status is set before the lock is released, so whoever sees the acquisition ended, such
    // as the synchronous caller in StartAcquisition, reads the final value.
    session.acquisitionStatus = status;
    session.acquiring = false;
    ++session.acquisitionDones;
    Changed().notify_all();
}

// Starts the session's thread over the list; a synchronous start waits for its end.
int32_t StartAcquisition(Guard& guard, const std::shared_ptr<Session>& session, std::shared_ptr<BufferList> list,
                         bool synchronous) {
    Require(!session->acquiring, IMG_ERR_AIOP);
    // A thread that has run to its end still has to be joined: assigning a new thread over a
    // joinable one would terminate the process.
    JoinThread(guard, *session);
    // Tested again because the join released the lock, and another call may have started an
    // acquisition in the meantime.
    Require(!session->acquiring, IMG_ERR_AIOP);
    // Checked before any counter is reset, so a refused start leaves the previous acquisition's
    // results readable.
    CheckList(*session, *list);
    session->slotFrame.assign(list->elements.size(), -1);
    session->frameCount = 0;
    session->lastValidBuffer = -1;
    session->lastValidFrame = -1;
    session->lostFrames = 0;
    session->bufferNumber = 0;
    session->acquisitionStatus = 0;
    session->stopRequested = false;
    session->synchronous = synchronous;
    // Set before the thread exists and under the lock, so a second start is refused from here on.
    // The new thread blocks on the lock until this function waits or its caller lets go.
    session->acquiring = true;
    ++session->acquisitionStarts;
    Changed().notify_all();
    session->thread = std::thread(AcquisitionThread, session, std::move(list), ArmTriggers(*session));
    if (!synchronous) return 0;
    // The wait releases the lock so that the thread can work. By the time the flag drops, the
    // thread has only to leave its function, so the join that follows is short.
    Changed().wait(guard, [&] { return !session->acquiring; });
    JoinThread(guard, *session);
    return session->acquisitionStatus;
}

std::shared_ptr<Session> FindSession(uint32_t id) { return Find<Session>(id, Kind::Session); }
std::shared_ptr<BufferList> FindList(uint32_t id) { return Find<BufferList>(id, Kind::BufferList); }

// The acquisition thread reads the elements directly from the list, so they must not change under
// it. A list is refused while locked or while its session acquires; a session id that no longer
// resolves does not block it.
void CheckListChangeable(const BufferList& list) {
    Require(!list.locked, IMG_ERR_BUFLOCKED);
    if (list.session != 0) {
        const auto session = std::static_pointer_cast<Session>(FindHandle(list.session));
        Require(session == nullptr || !session->acquiring, IMG_ERR_BUFLOCKED);
    }
}

// A list and its session refer to each other, and both ends must be cleared together. The
// session's end is cleared only if it still points at this list, so a list configured since then
// is left in place.
void Unconfigure(BufferList& list) {
    if (list.session == 0) return;
    const std::shared_ptr<Object> object = FindHandle(list.session);
    if (object != nullptr && object->kind == Kind::Session) {
        auto& session = static_cast<Session&>(*object);
        if (session.list.get() == &list) session.list.reset();
    }
    list.session = 0;
}

#pragma pack(push, 2)
// The file format has no gap after the first field. With default alignment the compiler would
// insert two bytes there and the header would take 16 bytes instead of 14.
struct BmpFileHeader {
    uint16_t type;
    uint32_t size;
    uint16_t reserved1, reserved2;
    uint32_t offset;
};
#pragma pack(pop)
static_assert(sizeof(BmpFileHeader) == 14);

void WriteBmp(const char* fileName, const uint8_t* pixels, uint32_t width, uint32_t height, std::size_t stride,
              uint32_t bytesPerPixel) {
    Require(bytesPerPixel == 1 || bytesPerPixel == 4, IMG_ERR_BADFILE);
    // Rows in the file are padded to a multiple of 4 bytes: 102 one-byte pixels take 104. The
    // source stride is unrelated to this, which is why rows are copied one by one.
    const uint32_t rowBytes = (width * bytesPerPixel + 3) & ~3u;
    const uint32_t paletteBytes = bytesPerPixel == 1 ? 256 * 4 : 0;
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = static_cast<LONG>(width);
    info.biHeight = static_cast<LONG>(height);  // bottom-up
    info.biPlanes = 1;
    info.biBitCount = static_cast<WORD>(bytesPerPixel * 8);
    info.biCompression = BI_RGB;
    info.biSizeImage = rowBytes * height;
    info.biClrUsed = bytesPerPixel == 1 ? 256 : 0;
    // Pixels start after both headers and the palette: 14 + 40 + 1024 = 1078 for grey images, and
    // 54 for 32-bit ones, which have no palette.
    const uint32_t offset = static_cast<uint32_t>(sizeof(BmpFileHeader) + sizeof info) + paletteBytes;
    const BmpFileHeader header{0x4D42, offset + info.biSizeImage, 0, 0, offset};
    std::ofstream out(std::filesystem::path(library_text::Wide(fileName)), std::ios::binary);
    Require(out.good(), IMG_ERR_BADFILE);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    out.write(reinterpret_cast<const char*>(&info), sizeof info);
    // Eight-bit pixels are palette indexes in this format, so each index is mapped to the grey of
    // the same value.
    for (uint32_t grey = 0; grey < 256 && bytesPerPixel == 1; ++grey) {
        const uint8_t entry[4] = {static_cast<uint8_t>(grey), static_cast<uint8_t>(grey), static_cast<uint8_t>(grey),
                                  0};
        out.write(reinterpret_cast<const char*>(entry), 4);
    }
    std::vector<char> row(rowBytes, 0);
    // A positive height in the header means that the bottom row comes first. The decrement inside
    // the test lets the unsigned counter reach row 0 and stop there. Padding bytes keep the zeros
    // the row was created with.
    for (uint32_t y = height; y-- > 0;) {
        std::memcpy(row.data(), pixels + y * stride, std::size_t{width} * bytesPerPixel);
        out.write(row.data(), rowBytes);
    }
    Require(out.good(), IMG_ERR_BADFILE);
}

bool EndsWith(const std::string& text, const std::string& suffix) {
    // The comparison reads as many characters as the suffix has, so a shorter text must be turned
    // away first. Case is ignored: "A.PGM" ends with ".pgm".
    if (text.size() < suffix.size()) return false;
    return std::equal(suffix.rbegin(), suffix.rend(), text.rbegin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

// A binary PGM of 8 or 16 bits (16-bit samples most significant byte first).
void WritePgm(const char* fileName, const uint8_t* pixels, uint32_t width, uint32_t height, std::size_t stride,
              uint32_t bytesPerPixel, uint32_t maximum) {
    Require(bytesPerPixel == 1 || bytesPerPixel == 2, IMG_ERR_BADFILE);
    std::ofstream out(std::filesystem::path(library_text::Wide(fileName)), std::ios::binary);
    Require(out.good(), IMG_ERR_BADFILE);
    out << "P5\n" << width << " " << height << "\n" << maximum << "\n";
    // Rows in this format carry no padding, so the row buffer is exactly the pixels' size, unlike
    // in WriteBmp.
    std::vector<char> row(std::size_t{width} * bytesPerPixel);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* source = pixels + y * stride;
        for (uint32_t x = 0; x < width; ++x) {
            if (bytesPerPixel == 1) {
                row[x] = static_cast<char>(source[x]);
            } else {
                // Copied byte by byte, since the caller's buffer need not be aligned for 16-bit
                // reads. The sample 0x0123 is written as 0x01, then 0x23.
                uint16_t sample;
                std::memcpy(&sample, source + 2 * x, 2);
                row[2 * x] = static_cast<char>(sample >> 8);
                row[2 * x + 1] = static_cast<char>(sample & 0xFF);
            }
        }
        out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
    Require(out.good(), IMG_ERR_BADFILE);
}

// A running acquisition keeps its armed start, retrigger, buffer and stop triggers. The line
// trigger is read from the session at each frame, so clearing it frees the frames that follow.
void ClearTriggers(Session& session) {
    session.triggers.clear();
    session.drives.clear();
    session.routes.clear();
    session.lineTrigger = LineTrigger{};
    session.busLinesInUse = 0;
}

}  // namespace

// Needs the lock held and gives it up while joining. The notification wakes the thread from a tick
// or trigger wait; a frame being written is completed first. The join also takes place when the
// acquisition had already ended by itself, to collect its thread.
void StopAcquisition(Guard& guard, Session& session) {
    if (session.acquiring) session.stopRequested = true;
    Changed().notify_all();
    JoinThread(guard, session);
}

void CloseSession(Guard& guard, const std::shared_ptr<Session>& session) {
    // Set before the lock is first given up below. The thread is stopped before triggers, list and
    // hold are cleared, since it works with them until its end.
    session->closed = true;
    StopAcquisition(guard, *session);
    CancelWaits(guard, *session);
    StopSessionPulses(*session);
    ClearTriggers(*session);
    // The list outlives the session and, with its owner cleared, can be configured for another
    // one.
    if (session->list != nullptr) session->list->session = 0;
    session->list.reset();
    session->heldSlot = -1;
    // The board keeps plain pointers to its sessions, so this one must be taken out before the
    // last shared pointer goes, or the board would be left with a dangling pointer.
    auto& sessions = session->board->sessions;
    sessions.erase(std::remove(sessions.begin(), sessions.end(), session.get()), sessions.end());
    const std::shared_ptr<Object> owner = FindHandle(session->interfaceId);
    if (owner != nullptr && owner->kind == Kind::Interface) {
        auto& list = static_cast<Interface&>(*owner).sessions;
        list.erase(std::remove(list.begin(), list.end(), session->id), list.end());
    }
    RemoveHandle(session->id);
    Changed().notify_all();
}

}  // namespace tv

using tv::Guard;

extern "C" {

int32_t TV_CALL imgSessionOpen(TavoInterfaceId interfaceId, TavoSessionId* sessionId) {
    return tv::Export(__func__, [&] {
        tv::RequirePointer(sessionId);
        const Guard guard(tv::Lock());
        const auto opened = tv::Find<tv::Interface>(interfaceId, tv::Kind::Interface);
        auto session = std::make_shared<tv::Session>();
        session->board = opened->board;
        session->interfaceId = interfaceId;
        session->port = opened->port;
        session->settings = opened->settings;
        // The region's size starts as that of the whole window under the interface's current
        // scaling and field mode, so a session can snap without configuring a region.
        const tv::Window window = tv::ScaledWindow(session->board->row, session->settings);
        session->roiWidth = window.width;
        session->roiHeight = window.height;
        const uint32_t id = tv::AddHandle(session);
        // The session is entered twice: by id with its interface, so that imgClose can close it
        // along with the interface, and by pointer with its board. CloseSession undoes both.
        opened->sessions.push_back(id);
        session->board->sessions.push_back(session.get());
        *sessionId = id;
        return 0;
    });
}

int32_t TV_CALL imgClose(uint32_t id, uint32_t freeResources) {
    return tv::Export(__func__, [&] {
        Guard guard(tv::Lock());
        const std::shared_ptr<tv::Object> object = tv::FindHandle(id);
        tv::Require(object != nullptr, IMG_ERR_BADID);
        switch (object->kind) {
            case tv::Kind::Interface: {
                const auto opened = std::static_pointer_cast<tv::Interface>(object);
                // Iterates over a copy, because CloseSession erases each id from the interface's
                // own vector. It also releases the lock on the way, so each id is looked up again
                // and skipped if another call has closed it.
                const std::vector<uint32_t> sessions = opened->sessions;
                for (const uint32_t session : sessions) {
                    const std::shared_ptr<tv::Object> found = tv::FindHandle(session);
                    if (found != nullptr && found->kind == tv::Kind::Session) {
                        tv::CloseSession(guard, std::static_pointer_cast<tv::Session>(found));
                    }
                }
                tv::RemoveHandle(id);
                break;
            }
            case tv::Kind::Session:
                tv::CloseSession(guard, std::static_pointer_cast<tv::Session>(object));
                break;
            case tv::Kind::BufferList: {
                auto& list = static_cast<tv::BufferList&>(*object);
                // A locked list, or one whose session is acquiring, cannot be closed; it fails
                // here before anything has changed.
                tv::CheckListChangeable(list);
                tv::Unconfigure(list);
                tv::RemoveHandle(id);
                break;
            }
            case tv::Kind::Pulse:
                tv::StopPulse(static_cast<tv::Pulse&>(*object));
                tv::RemoveHandle(id);
                tv::Changed().notify_all();
                break;
        }
        return 0;
    });
}

int32_t TV_CALL hvtavouChangeExecutionState(TavoSessionId sessionId, uint32_t state) {
    return tv::Export(__func__, [&] {
        // The states are flags that may be combined: 16 + 256 = 272 stops triggers and pulses in
        // one call. Zero and unknown bits are refused before the session is looked up.
        tv::Require(state != 0 && (state & ~uint32_t{kTavoStateStopTriggers | kTavoStateStopPulses}) == 0,
                    IMG_ERR_BADSTATE);
        const Guard guard(tv::Lock());
        const auto session = tv::FindSession(sessionId);
        if ((state & kTavoStateStopTriggers) != 0) tv::ClearTriggers(*session);
        if ((state & kTavoStateStopPulses) != 0) tv::StopSessionPulses(*session);
        tv::Changed().notify_all();
        return 0;
    });
}

int32_t TV_CALL imgCreateBufList(uint32_t count, TavoBufferListId* list) {
    return tv::Export(__func__, [&] {
        tv::RequirePointer(list);
        tv::Require(count >= 1 && count <= tv::kMaxBuffers, IMG_ERR_BADVAL);
        const Guard guard(tv::Lock());
        auto created = std::make_shared<tv::BufferList>();
        created->elements.resize(count);
        *list = tv::AddHandle(created);
        return 0;
    });
}

int32_t TV_CALL imgDisposeBufList(TavoBufferListId list, uint32_t freeResources) {
    return tv::Export(__func__, [&] {
        const Guard guard(tv::Lock());
        const auto found = tv::FindList(list);
        tv::CheckListChangeable(*found);
        tv::Unconfigure(*found);
        tv::RemoveHandle(list);
        return 0;
    });
}

int32_t TV_CALL imgSetBufferElement(TavoBufferListId list, uint32_t index, uint32_t item, uintptr_t value) {
    return tv::Export(__func__, [&] {
        const Guard guard(tv::Lock());
        const auto found = tv::FindList(list);
        tv::Require(index < found->elements.size(), IMG_ERR_BADINDEX);
        // Applies to every item, so even a skip count cannot be changed in the middle of an
        // acquisition.
        tv::CheckListChangeable(*found);
        tv::BufferElement& element = found->elements[index];
        switch (item) {
            case kTavoItemAddress:
                element.address = value;
                break;
            case kTavoItemSize:
                element.size = value;
                break;
            case kTavoItemSkipCount:
                element.skipCount = value;
                break;
            case kTavoItemChannel:
                element.channel = value;
                break;
            case kTavoItemCommand:
                tv::Require(value == kTavoCommandNext || value == kTavoCommandLoop || value == kTavoCommandStop,
                            IMG_ERR_BUFCMD);
                element.command = value;
                break;
            // The line count ends up here as well: it can be read but not set, since the
            // acquisition thread writes it after each frame.
            default:
                tv::Raise(IMG_ERR_BADITEM);
        }
        return 0;
    });
}

int32_t TV_CALL imgGetBufferElement(TavoBufferListId list, uint32_t index, uint32_t item, uintptr_t* value) {
    return tv::Export(__func__, [&] {
        tv::RequirePointer(value);
        const Guard guard(tv::Lock());
        const auto found = tv::FindList(list);
        tv::Require(index < found->elements.size(), IMG_ERR_BADINDEX);
        // Reading needs no test for a lock or a running acquisition. During one, the line count is
        // that of the last frame completed in this buffer.
        const tv::BufferElement& element = found->elements[index];
        switch (item) {
            case kTavoItemAddress:
                *value = element.address;
                break;
            case kTavoItemSize:
                *value = element.size;
                break;
            case kTavoItemSkipCount:
                *value = element.skipCount;
                break;
            case kTavoItemChannel:
                *value = element.channel;
                break;
            case kTavoItemCommand:
                *value = element.command;
                break;
            case kTavoItemLines:
                *value = element.lines;
                break;
            default:
                tv::Raise(IMG_ERR_BADITEM);
        }
        return 0;
    });
}

int32_t TV_CALL imgMemLock(TavoBufferListId list) {
    return tv::Export(__func__, [&] {
        const Guard guard(tv::Lock());
        // The lock stops changes to the elements and disposal of the list. Configuring and
        // acquiring do not look at it, so a locked list can be used as usual.
        tv::FindList(list)->locked = true;
        return 0;
    });
}

int32_t TV_CALL imgMemUnlock(TavoBufferListId list) {
    return tv::Export(__func__, [&] {
        const Guard guard(tv::Lock());
        const auto found = tv::FindList(list);
        if (found->session != 0) {
            const std::shared_ptr<tv::Object> session = tv::FindHandle(found->session);
            // Unlocking is refused during an acquisition, so the list stays locked for as long as
            // its buffers are being written.
            tv::Require(session == nullptr || !static_cast<tv::Session&>(*session).acquiring, IMG_ERR_AIOP);
        }
        found->locked = false;
        return 0;
    });
}

int32_t TV_CALL imgSessionConfigure(TavoSessionId sessionId, TavoBufferListId list) {
    return tv::Export(__func__, [&] {
        const Guard guard(tv::Lock());
        const auto session = tv::FindSession(sessionId);
        const auto found = tv::FindList(list);
        tv::Require(!session->acquiring, IMG_ERR_AIOP);
        // A list serves at most one session; configuring it again for the same one is allowed.
        // This and the layout check come before any link changes, so a refusal leaves the former
        // configuration in force.
        tv::Require(found->session == 0 || found->session == sessionId, IMG_ERR_BUFLOCKED);
        tv::CheckList(*session, *found);
        if (session->list != nullptr && session->list != found) session->list->session = 0;
        found->session = sessionId;
        session->list = found;
        // One entry per buffer, with -1 for a slot that holds no frame yet. A hold refers to a
        // slot of the former list, so it is dropped as well.
        session->slotFrame.assign(found->elements.size(), -1);
        session->heldSlot = -1;
        return 0;
    });
}

int32_t TV_CALL imgSessionConfigureROI(TavoSessionId sessionId, uint32_t top, uint32_t left, uint32_t height,
                                       uint32_t width) {
    return tv::Export(__func__, [&] {
        const Guard guard(tv::Lock());
        const auto session = tv::FindSession(sessionId);
        tv::Require(!session->acquiring, IMG_ERR_AIOP);
        const tv::Window window = tv::ScaledWindow(session->board->row, session->settings);
        // The sums are made in 64 bits. In 32 bits, left 4294967295 with width 2 would wrap to 1
        // and pass for a region inside the window.
        tv::Require(width >= 1 && height >= 1 && uint64_t{left} + width <= window.width &&
                        uint64_t{top} + height <= window.height,
                    IMG_ERR_BADROI);
        session->roiTop = top;
        session->roiLeft = left;
        session->roiHeight = height;
        session->roiWidth = width;
        return 0;
    });
}

int32_t TV_CALL imgSessionGetROI(TavoSessionId sessionId, uint32_t* top, uint32_t* left, uint32_t* height,
                                 uint32_t* width) {
    return tv::Export(__func__, [&] {
        tv::RequirePointer(top);
        tv::RequirePointer(left);
        tv::RequirePointer(height);
        tv::RequirePointer(width);
        const Guard guard(tv::Lock());
        const auto session = tv::FindSession(sessionId);
        *top = session->roiTop;
        *left = session->roiLeft;
        *height = session->roiHeight;
        *width = session->roiWidth;
        return 0;
    });
}

int32_t TV_CALL imgSessionAcquire(TavoSessionId sessionId, uint32_t asynchronous, uintptr_t callback) {
    return tv::Export(__func__, [&] {
        // Completion callbacks are not accepted through this parameter, so it must be 0.
        tv::Require(callback == 0, IMG_ERR_BADARG);
        Guard guard(tv::Lock());
        const auto session = tv::FindSession(sessionId);
        tv::Require(session->list != nullptr, IMG_ERR_NOTCONF);
        return tv::StartAcquisition(guard, session, session->list, asynchronous == 0);
    });
}

int32_t TV_CALL imgSnap(TavoSessionId sessionId, void** address) {
    return tv::Export(__func__, [&] {
        tv::RequirePointer(address);
        Guard guard(tv::Lock());
        const auto session = tv::FindSession(sessionId);
        tv::Require(!session->acquiring, IMG_ERR_AIOP);
        tv::CheckLayout(*session);
        const uint64_t needed = tv::BytesNeeded(*session);
        // A null address asks the session to provide the buffer. The returned pointer belongs to
        // the session, and a later snap with a null address may move or overwrite that memory.
        if (*address == nullptr) {
            session->snapBuffer.assign(static_cast<std::size_t>(needed), 0);
            *address = session->snapBuffer.data();
        }
        // The snap runs over a list of its own with a single buffer, so the session's configured
        // list stays as it is. The stop command ends it after one frame.
        auto list = std::make_shared<tv::BufferList>();
        list->elements.resize(1);
        list->elements[0].address = reinterpret_cast<uintptr_t>(*address);
        // The size is set to exactly what is needed, so the size check passes for any address. A
        // caller who passes a buffer must make it at least that large.
        list->elements[0].size = static_cast<uintptr_t>(needed);
        list->elements[0].command = kTavoCommandStop;
        return tv::StartAcquisition(guard, session, list, true);
    });
}

int32_t TV_CALL imgSessionAbort(TavoSessionId sessionId, uint32_t* bufferNumber) {
    return tv::Export(__func__, [&] {
        Guard guard(tv::Lock());
        const auto session = tv::FindSession(sessionId);
        tv::StopAcquisition(guard, *session);
        // Read after the thread has ended, so the number is final. If no frame was written, -1
        // becomes 0xFFFFFFFF.
        if (bufferNumber != nullptr) *bufferNumber = static_cast<uint32_t>(session->lastValidFrame);
        return 0;
    });
}

int32_t TV_CALL imgSessionEndAcquisition(TavoSessionId sessionId) {
    return tv::Export(__func__, [&] {
        Guard guard(tv::Lock());
        tv::StopAcquisition(guard, *tv::FindSession(sessionId));
        return 0;
    });
}

int32_t TV_CALL imgSessionExamineBuffer(TavoSessionId sessionId, uint32_t frame, uint32_t* bufferNumber,
                                        uintptr_t* address) {
    return tv::Export(__func__, [&] {
        tv::RequirePointer(bufferNumber);
        tv::RequirePointer(address);
        Guard guard(tv::Lock());
        const auto session = tv::FindSession(sessionId);
        tv::Require(session->list != nullptr, IMG_ERR_NOTCONF);
        // A session holds one buffer at a time; the previous one must be released before another
        // is examined.
        tv::Require(session->heldSlot < 0, IMG_ERR_HELD);
        const auto deadline =
            std::chrono::steady_clock::now() +
            std::chrono::milliseconds(static_cast<int64_t>(tv::Setting(session->settings, kTavoAttrFrameTimeout)));
        // Evaluated anew at each test, because the last frame moves on while the call waits.
        const auto wanted = [&] {
            return frame == kTavoLastBuffer ? session->lastValidFrame : static_cast<int64_t>(frame);
        };
        // Frames go round the list, so with four buffers frame 9 belongs in slot 9 % 4 = 1. It is
        // ready once frame 9 or a later one has been written and that slot is not being written
        // now.
        const auto ready = [&] {
            return session->lastValidFrame >= 0 && session->lastValidFrame >= wanted() &&
                   session->writingSlot != wanted() % static_cast<int64_t>(session->slotFrame.size());
        };
        // Also wakes when the acquisition ends, so a request for a frame that will not come fails
        // at once instead of using up the whole timeout.
        const bool arrived = tv::Changed().wait_until(guard, deadline, [&] { return ready() || !session->acquiring; });
        tv::Require(arrived && ready(), IMG_ERR_TIMEOUT);
        const std::size_t slot = static_cast<std::size_t>(wanted() % static_cast<int64_t>(session->slotFrame.size()));
        tv::Require(session->slotFrame[slot] >= 0, IMG_ERR_TIMEOUT);
        // Marked under the same lock that found the buffer ready, so the thread cannot begin
        // writing it in between. If frame 9 was asked for but 13 has since replaced it, the number
        // reported is 13; callers should compare it with their request.
        session->heldSlot = static_cast<int64_t>(slot);
        *bufferNumber = static_cast<uint32_t>(session->slotFrame[slot]);
        *address = session->list->elements[slot].address;
        return 0;
    });
}

int32_t TV_CALL imgSessionReleaseBuffer(TavoSessionId sessionId) {
    return tv::Export(__func__, [&] {
        const Guard guard(tv::Lock());
        const auto session = tv::FindSession(sessionId);
        tv::Require(session->heldSlot >= 0, IMG_ERR_NOTHELD);
        session->heldSlot = -1;
        return 0;
    });
}

int32_t TV_CALL imgSessionSaveBufferEx(TavoSessionId sessionId, const void* buffer, const char* fileName) {
    return tv::Export(__func__, [&] {
        tv::RequirePointer(buffer);
        tv::RequirePointer(fileName);
        uint32_t width = 0, height = 0, bytes = 0, maximum = 255;
        std::size_t stride = 0;
        {
            // The layout is copied in this short scope, and the lock is released before the file
            // is written, so a slow disk does not hold up acquisitions.
            const Guard guard(tv::Lock());
            const auto session = tv::FindSession(sessionId);
            tv::CheckLayout(*session);
            width = session->roiWidth;
            height = session->roiHeight;
            bytes = tv::BytesPerPixel(session->board->row, session->settings);
            stride = std::size_t{bytes} * tv::RowPixels(*session);
            const int rep = static_cast<int>(tv::Setting(session->settings, kTavoAttrImageRep));
            // Two-byte pixels span 0 to 1023 for the 10-bit form and for the camera's own pixels,
            // and 0 to 65535 for the other 16-bit forms. One-byte pixels keep 255.
            if (bytes == 2) maximum = rep == kTavoRepMono10 || rep == kTavoRepNone ? 1023 : 65535;
        }
        const auto* pixels = static_cast<const uint8_t*>(buffer);
        // The extension decides the format, and each writer refuses the pixel sizes it cannot
        // hold: two-byte pixels need a .pgm name, and four-byte pixels any other name.
        if (tv::EndsWith(fileName, ".pgm")) {
            tv::WritePgm(fileName, pixels, width, height, stride, bytes, maximum);
        } else {
            tv::WriteBmp(fileName, pixels, width, height, stride, bytes);
        }
        return 0;
    });
}

int32_t TV_CALL imgPlot(uintptr_t window, const void* buffer, uint32_t left, uint32_t top, uint32_t width,
                        uint32_t height, uint32_t x, uint32_t y, uint32_t flags) {
    return tv::Export(__func__, [&] {
        const HWND handle = reinterpret_cast<HWND>(window);
        tv::Require(IsWindow(handle) != FALSE, IMG_ERR_BADWINDOW);
        tv::RequirePointer(buffer);
        // No session is involved, so the caller states the pixel layout: 4 for four bytes per
        // pixel, 0 for one grey byte.
        tv::Require(flags == 0 || flags == 4, IMG_ERR_BADVAL);
        // Keeps the drawn size below at least 1 x 1, since the unsigned differences would
        // otherwise be zero or wrap. A 640-wide image drawn from left 100 shows 540 columns.
        tv::Require(left < width && top < height, IMG_ERR_BADVAL);
        const uint32_t bytes = flags == 4 ? 4 : 1;
        struct {
            BITMAPINFOHEADER header;
            RGBQUAD palette[256];
        } info{};
        info.header.biSize = sizeof info.header;
        info.header.biWidth = static_cast<LONG>(width);
        info.header.biHeight = -static_cast<LONG>(height);  // top-down
        info.header.biPlanes = 1;
        info.header.biBitCount = static_cast<WORD>(bytes * 8);
        info.header.biCompression = BI_RGB;
        for (int grey = 0; grey < 256; ++grey) {
            info.palette[grey] = RGBQUAD{static_cast<BYTE>(grey), static_cast<BYTE>(grey), static_cast<BYTE>(grey), 0};
        }
        // Device-independent rows are padded to 4 bytes; the buffer's rows are width pixels.
        const uint32_t rowBytes = (width * bytes + 3) & ~3u;
        std::vector<uint8_t> rows(std::size_t{rowBytes} * height);
        for (uint32_t row = 0; row < height; ++row) {
            std::memcpy(&rows[std::size_t{row} * rowBytes],
                        static_cast<const uint8_t*>(buffer) + std::size_t{row} * width * bytes,
                        std::size_t{width} * bytes);
        }
        const HDC dc = GetDC(handle);
        tv::Require(dc != nullptr, IMG_ERR_BADWINDOW);
        const int drawn =
            SetDIBitsToDevice(dc, static_cast<int>(x), static_cast<int>(y), width - left, height - top, left, 0, 0,
                              height, rows.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
        // Released before the result is tested, so a failed drawing does not leak the device
        // context.
        ReleaseDC(handle, dc);
        tv::Require(drawn != 0, IMG_ERR_BADWINDOW);
        return 0;
    });
}

}  // extern "C"

namespace tv {
namespace {

void SetUserTable(uint32_t sessionId, uint32_t table, const void* entries, bool wide) {
    RequirePointer(entries);
    const Guard guard(Lock());
    const auto session = FindSession(sessionId);
    const BoardRow& row = session->board->row;
    Require(row.userLuts, IMG_ERR_BOARDATTR);
    // Exactly one table per call: a value with a single bit set gives 0 when combined with itself
    // minus one. 0x30 & 0x2F leaves 0x20, so two tables at once are refused.
    Require(table != 0 && (table & (table - 1)) == 0 && table >= kTavoUserLutDefault && table <= kTavoUserLutTap3,
            IMG_ERR_BADVAL);
    const bool colourPlane = table == kTavoUserLutRed || table == kTavoUserLutGreen || table == kTavoUserLutBlue;
    Require(!colourPlane || row.colour || row.snapColour != 0, IMG_ERR_BOARDATTR);
    if (table >= kTavoUserLutTap0) {
        // Finds the tap's index from its bit: 0x400 is 0x100 shifted by 2, so it is tap 2 and the
        // board needs at least three taps. The loop ends because the tests above leave only the
        // four tap values.
        uint32_t tap = 0;
        while ((uint32_t{kTavoUserLutTap0} << tap) != table) ++tap;
        Require(tap < row.taps, IMG_ERR_BADVAL);
    }
    const uint32_t bits = row.colour ? 8 : row.bitsPerPixel;
    // A camera of more than 8 bits needs a 16-bit table of 2^bits entries.
    Require(wide || bits <= 8, IMG_ERR_BADVAL);
    // The caller's table must have this many entries, as its length is not passed. A 10-bit camera
    // reads 1024 entries with a maximum of 1023; a colour board reads 256, since its planes have 8
    // bits.
    const std::size_t count = std::size_t{1} << bits;
    const uint32_t maximum = (1u << bits) - 1;
    std::vector<uint16_t> values(count);
    for (std::size_t i = 0; i < count; ++i) {
        const uint32_t value =
            wide ? static_cast<const uint16_t*>(entries)[i] : static_cast<const uint8_t*>(entries)[i];
        // Entries above the camera's range are cut to its maximum, so a 16-bit entry of 2000 on a
        // 10-bit camera becomes 1023.
        values[i] = static_cast<uint16_t>(std::min(value, maximum));
    }
    // Stored only after the whole table has been read. A running acquisition copies the session's
    // tables for each frame, so the new one applies from the next frame it begins.
    session->userLuts[table] = std::move(values);
}

}  // namespace
}  // namespace tv

extern "C" {

// Reads 256 one-byte entries, which is enough for colour boards and cameras of up to 8 bits;
// deeper cameras are refused and need the 16-bit form.
int32_t TV_CALL imgSessionSetUserLUT8bit(TavoSessionId session, uint32_t table, const uint8_t* entries) {
    return tv::Export(__func__, [&] {
        tv::SetUserTable(session, table, entries, false);
        return 0;
    });
}

// Also accepted for 8-bit cameras: 256 two-byte entries are then read and limited to 255.
int32_t TV_CALL imgSessionSetUserLUT16bit(TavoSessionId session, uint32_t table, const uint16_t* entries) {
    return tv::Export(__func__, [&] {
        tv::SetUserTable(session, table, entries, true);
        return 0;
    });
}

}  // extern "C"
