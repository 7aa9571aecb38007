// Signal lines: their levels, triggers, drives and routes, signal waits with their callback threads,
// pulses, the encoder, the mapping between the module's numbering and the driver's, and the line and
// encoder test hooks.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "libraries/tavo/core/driver.h"
#include "tavo/tavo.h"

namespace tv {
namespace {

constexpr uint32_t kStatusSignals = 5;
constexpr uint32_t kForever = 0xFFFFFFFF;
constexpr int kRouteDepth = 8;

uint32_t AssertedLevel(uint32_t polarity) { return polarity == kTavoActiveHigh ? 1 : 0; }

bool IsLine(LineKey line) { return line.type <= kTavoLineIsolatedOut || line.type == kTavoLineScaledEncoder; }

uint32_t DivideFactor(const Board& board) {
    // The encoder's set-up is the first session's (the divide factor is kept per session).
    for (const Session* session : board.sessions) {
        return static_cast<uint32_t>(Setting(session->settings, kTavoAttrEncoderDivideFactor));
    }
    return 1;
}
int64_t ScaledCount(const Board& board) {
    const auto divide = static_cast<int64_t>(std::max(1u, DivideFactor(board)));
    const int64_t position = board.encoderPosition;
    return position >= 0 ? position / divide : -((-position + divide - 1) / divide);
}

bool PulseAsserted(const Board& board, const Pulse& pulse) {
    if (!pulse.running || !pulse.triggered) return false;
    double elapsed = 0;
    if (pulse.timebase == kTavoTimebaseScaledEncoder) {
        elapsed = static_cast<double>(ScaledCount(board)) - pulse.triggerAt;
    } else {
        const double tick = pulse.timebase == kTavoTimebaseMicroseconds ? 1.0 : 1000.0;
        elapsed = (NowMicroseconds() - pulse.triggerAt) / tick;
    }
    const double delay = pulse.delay, width = pulse.width;
    if (elapsed < delay) return false;
    if (pulse.mode != kTavoPulseTrain) return elapsed < delay + width;
    const double period = delay + width;
    return period > 0 && std::fmod(elapsed - delay, period) < width;
}

uint32_t DriveLevel(const Session& session, const Drive& drive, const Board& board) {
    const uint32_t on = AssertedLevel(drive.polarity), off = 1 - on;
    switch (drive.action) {
        case kTavoDriveAsserted:
            return on;
        case kTavoDriveUnasserted:
            return off;
        case kTavoDriveAcquisitionInProgress:
            return session.acquiring ? on : off;
        case kTavoDriveAcquisitionDone:
            return !session.acquiring && session.acquisitionDones > 0 ? on : off;
        case kTavoDriveFrameStart:
            return session.frameStarts > session.frameDones ? on : off;
        case kTavoDriveFrameDone:
            return session.frameDones > 0 && session.frameDones == session.frameStarts ? on : off;
        case kTavoDrivePixelClock:
        case kTavoDriveHsync:
        case kTavoDriveVsync:
            return session.frameDones % 2 == 1 ? on : off;
        case kTavoDriveScaledEncoder:
            return (ScaledCount(board) & 1) != 0 ? on : off;
        default:
            return off;
    }
}

uint32_t Level(const Board& board, LineKey line, int depth) {
    if (line.type == kTavoLineScaledEncoder) return (ScaledCount(board) & 1) != 0 ? 1 : 0;
    for (const Pulse* pulse : board.pulses) {
        if (pulse->output == line) {
            return PulseAsserted(board, *pulse) ? AssertedLevel(pulse->outputPolarity)
                                                : 1 - AssertedLevel(pulse->outputPolarity);
        }
    }
    for (const Session* session : board.sessions) {
        const auto drive = session->drives.find(line);
        if (drive != session->drives.end()) return DriveLevel(*session, drive->second, board);
        const auto route = session->routes.find(line);
        if (route != session->routes.end() && depth < kRouteDepth) return Level(board, route->second, depth + 1);
    }
    const auto outside = board.outsideLevels.find(line);
    return outside == board.outsideLevels.end() ? 0 : outside->second;
}

// Notes the triggers of running pulses, so that their outputs can be computed.
void UpdatePulses(Board& board) {
    for (Pulse* pulse : board.pulses) {
        if (pulse->signal.type == kTavoLineImmediate) continue;
        if (pulse->triggered && pulse->mode != kTavoPulseSingleRearm) continue;
        const uint64_t count = Occurrences(board, nullptr, pulse->signal, pulse->signalPolarity);
        if (count > pulse->triggerBaseline) {
            pulse->triggerBaseline = count;
            pulse->triggered = true;
            pulse->triggerAt = pulse->timebase == kTavoTimebaseScaledEncoder ? static_cast<double>(ScaledCount(board))
                                                                             : NowMicroseconds();
        }
    }
}

void MoveEncoder(Board& board, int64_t counts) {
    const int64_t before = ScaledCount(board);
    board.encoderPosition += counts;
    const int64_t after = ScaledCount(board);
    // The scaled line toggles at every scaled count: level = count & 1.
    const auto odd = [](int64_t from, int64_t to) {  // odd integers in [from, to]
        if (to < from) return int64_t{0};
        const auto oddsUpTo = [](int64_t n) { return n >= 0 ? (n + 1) / 2 : -((-n) / 2); };
        return oddsUpTo(to) - oddsUpTo(from - 1);
    };
    const LineKey line{kTavoLineScaledEncoder, 0};
    if (after > before) {
        const int64_t rises = odd(before + 1, after);
        board.rises[line] += static_cast<uint64_t>(rises);
        board.falls[line] += static_cast<uint64_t>(after - before - rises);
    } else if (after < before) {
        const int64_t rises = odd(after, before - 1);
        board.rises[line] += static_cast<uint64_t>(rises);
        board.falls[line] += static_cast<uint64_t>(before - after - rises);
    }
    UpdatePulses(board);
}

std::shared_ptr<Session> FindSession(uint32_t id) { return Find<Session>(id, Kind::Session); }

uint32_t FirstFormId(LineKey line) {
    switch (line.type) {
        case kTavoLineExternal:
            return line.number < 4 ? line.number : kTavoSignalExternal4 + line.number - 4;
        case kTavoLineBus:
            return line.number < 4 ? kTavoSignalBus0 + line.number : kTavoSignalBus4 + line.number - 4;
        case kTavoLineIsolatedIn:
            return kTavoSignalIsolatedIn0 + line.number;
        case kTavoLineIsolatedOut:
            return kTavoSignalIsolatedOut0 + line.number;
        case kTavoLineScaledEncoder:
            return kTavoSignalScaledEncoder;
        case kTavoLineImmediate:
            return kTavoSignalImmediate;
        default: {
            static constexpr uint32_t kStatus[kStatusSignals] = {kTavoSignalAcquisitionDone, kTavoSignalFrameStart,
                                                                 kTavoSignalFrameDone, kTavoSignalBufferComplete,
                                                                 kTavoSignalAcquisitionInProgress};
            return kStatus[line.number];
        }
    }
}

void CountBusLines(Session& session) {
    std::vector<uint32_t> used;
    const auto note = [&](LineKey line) {
        if (line.type == kTavoLineBus && std::find(used.begin(), used.end(), line.number) == used.end()) {
            used.push_back(line.number);
        }
    };
    for (const auto& [line, trigger] : session.triggers) note(line);
    for (const auto& [line, drive] : session.drives) note(line);
    for (const auto& [destination, source] : session.routes) note(destination);
    if (session.lineTrigger.enabled) note(session.lineTrigger.line);
    session.busLinesInUse = static_cast<uint32_t>(used.size());
}

void RequireNotDrivenByOthers(const Session& session, LineKey line) {
    for (const Session* other : session.board->sessions) {
        if (other == &session) continue;
        Require(!other->drives.contains(line) && !other->routes.contains(line), IMG_ERR_LINEBUSY);
    }
}

int32_t TriggerConfigure(uint32_t sessionId, LineKey line, uint32_t polarity, uint32_t timeout, uint32_t action) {
    Require(polarity <= kTavoActiveLow, IMG_ERR_BADPOL);
    Require(action <= kTavoTriggerStop, IMG_ERR_BADACTION);
    const Guard guard(Lock());
    const auto session = FindSession(sessionId);
    Require(!session->acquiring, IMG_ERR_AIOP);
    CheckLine(session->board->row, line, LineUse::Input);
    if (action == kTavoTriggerNone) {
        session->triggers.erase(line);
    } else {
        session->triggers[line] = Trigger{polarity, timeout, action};
    }
    CountBusLines(*session);
    return 0;
}

int32_t LineTrigSource(uint32_t sessionId, LineKey line, uint32_t polarity, uint32_t skip) {
    Require(polarity <= kTavoActiveLow, IMG_ERR_BADPOL);
    const Guard guard(Lock());
    const auto session = FindSession(sessionId);
    Require(!session->acquiring, IMG_ERR_AIOP);
    CheckLine(session->board->row, line, LineUse::Input);
    session->lineTrigger = LineTrigger{line, polarity, skip, true};
    CountBusLines(*session);
    return 0;
}

int32_t TriggerDrive(uint32_t sessionId, LineKey line, uint32_t polarity, uint32_t action) {
    Require(polarity <= kTavoActiveLow, IMG_ERR_BADPOL);
    Require(action <= kTavoDriveScaledEncoder, IMG_ERR_BADACTION);
    const Guard guard(Lock());
    const auto session = FindSession(sessionId);
    Board& board = *session->board;
    CheckLine(board.row, line, LineUse::Output);
    RequireNotDrivenByOthers(*session, line);
    const uint32_t before = LineLevel(board, line);
    session->routes.erase(line);
    if (action == kTavoDriveDisabled) {
        session->drives.erase(line);
    } else {
        session->drives[line] = Drive{polarity, action};
    }
    RecordLevelChange(board, line, before, LineLevel(board, line));
    CountBusLines(*session);
    Changed().notify_all();
    return 0;
}

int32_t TriggerRoute(uint32_t sessionId, LineKey source, LineKey destination) {
    const Guard guard(Lock());
    const auto session = FindSession(sessionId);
    Board& board = *session->board;
    CheckLine(board.row, source, LineUse::Read);
    CheckLine(board.row, destination, LineUse::Output);
    Require(!(source == destination), IMG_ERR_BADLINE);
    RequireNotDrivenByOthers(*session, destination);
    const uint32_t before = LineLevel(board, destination);
    session->drives.erase(destination);
    session->routes[destination] = source;
    RecordLevelChange(board, destination, before, LineLevel(board, destination));
    CountBusLines(*session);
    Changed().notify_all();
    return 0;
}

int32_t TriggerRead(uint32_t sessionId, LineKey line, uint32_t polarity, uint32_t* value) {
    RequirePointer(value);
    Require(polarity <= kTavoActiveLow, IMG_ERR_BADPOL);
    const Guard guard(Lock());
    const auto session = FindSession(sessionId);
    Board& board = *session->board;
    CheckLine(board.row, line, LineUse::Read);
    UpdatePulses(board);
    *value = LineLevel(board, line) == AssertedLevel(polarity) ? 1 : 0;
    return 0;
}

int32_t WaitSignal(uint32_t sessionId, LineKey signal, uint32_t polarity, uint32_t timeout) {
    Require(polarity <= kTavoActiveLow, IMG_ERR_BADPOL);
    Guard guard(Lock());
    const auto session = FindSession(sessionId);
    CheckLine(session->board->row, signal, LineUse::Signal);
    if (signal.type == kTavoLineImmediate) return 0;
    const bool inProgress = signal.type == kTavoLineStatus && signal.number == kTavoStatusAcquisitionInProgress;
    const uint64_t baseline = Occurrences(*session->board, session.get(), signal, polarity);
    const auto occurred = [&] {
        return session->closed || (inProgress && session->acquiring) ||
               Occurrences(*session->board, session.get(), signal, polarity) > baseline;
    };
    if (timeout == kForever) {
        Changed().wait(guard, occurred);
    } else if (!Changed().wait_for(guard, std::chrono::milliseconds(timeout), occurred)) {
        return IMG_ERR_TIMEOUT;
    }
    return session->closed ? IMG_ERR_BADID : 0;  // closed by another thread meanwhile
}

// baseline: the occurrences counted when the wait was made.
void WaitThread(std::shared_ptr<Session> session, std::shared_ptr<SignalWait> wait, uint64_t baseline) {
    Guard guard(Lock());
    const Board& board = *session->board;
    const bool immediate = wait->signal.type == kTavoLineImmediate;
    for (;;) {
        if (!immediate) {
            Changed().wait(guard, [&] {
                return wait->cancelled || Occurrences(board, session.get(), wait->signal, wait->polarity) > baseline;
            });
        }
        if (wait->cancelled) break;
        baseline = Occurrences(board, session.get(), wait->signal, wait->polarity);
        guard.unlock();
        uint32_t again = 0;
        try {
            again = wait->secondForm
                        ? wait->callback2(session->id, 0, wait->signal.type, wait->signal.number, wait->userData)
                        : wait->callback(session->id, 0, wait->firstFormId, wait->userData);
        } catch (...) {
            again = 0;  // a callback must not throw; the wait ends
        }
        guard.lock();
        if (again == 0 || immediate) break;
    }
}

int32_t WaitSignalAsync(uint32_t sessionId, LineKey signal, uint32_t polarity, TavoSignalCallback callback,
                        TavoSignalCallback2 callback2, void* userData) {
    Guard guard(Lock());
    const auto session = FindSession(sessionId);
    if (callback == nullptr && callback2 == nullptr) {
        CancelWaits(guard, *session);
        return 0;
    }
    Require(polarity <= kTavoActiveLow, IMG_ERR_BADPOL);
    CheckLine(session->board->row, signal, LineUse::Signal);
    auto wait = std::make_shared<SignalWait>();
    wait->signal = signal;
    wait->polarity = polarity;
    wait->secondForm = callback2 != nullptr;
    wait->firstFormId = FirstFormId(signal);
    wait->callback = callback;
    wait->callback2 = callback2;
    wait->userData = userData;
    const uint64_t baseline = Occurrences(*session->board, session.get(), signal, polarity);
    wait->thread = std::thread(WaitThread, session, wait, baseline);
    session->waits.push_back(std::move(wait));
    return 0;
}

LineKey LineFromModule(uint32_t kind, uint32_t number) {
    switch (kind) {
        case kTavoKindExternal:
            Require(number < 16, IMG_ERR_BADLINE);
            return {kTavoLineExternal, number};
        case kTavoKindBus:
            Require(number < 7, IMG_ERR_BADLINE);
            return {kTavoLineBus, number};
        case kTavoKindIsolatedIn:
            Require(number < 8, IMG_ERR_BADLINE);
            return {kTavoLineIsolatedIn, number};
        case kTavoKindIsolatedOut:
            Require(number < 8, IMG_ERR_BADLINE);
            return {kTavoLineIsolatedOut, number};
        default:
            Raise(IMG_ERR_BADLINE);
    }
}

LineKey SignalFromModule(uint32_t source, uint32_t line) {
    if (source <= kTavoSourceAcquisitionInProgress) return {kTavoLineStatus, source};
    switch (source) {
        case kTavoSourceImmediate:
            return {kTavoLineImmediate, 0};
        case kTavoSourceExternalLine:
            return LineFromModule(kTavoKindExternal, line);
        case kTavoSourceBusLine:
            return LineFromModule(kTavoKindBus, line);
        case kTavoSourceIsolatedInLine:
            return LineFromModule(kTavoKindIsolatedIn, line);
        default:
            Raise(IMG_ERR_BADSIGNAL);
    }
}

// (source, line) of the module for a signal of the driver.
std::pair<uint32_t, uint32_t> SignalToModule(LineKey signal) {
    switch (signal.type) {
        case kTavoLineStatus:
            Require(signal.number < kStatusSignals, IMG_ERR_BADSIGNAL);
            return {signal.number, 0};
        case kTavoLineImmediate:
            return {kTavoSourceImmediate, 0};
        case kTavoLineExternal:
            return {kTavoSourceExternalLine, signal.number};
        case kTavoLineBus:
            return {kTavoSourceBusLine, signal.number};
        case kTavoLineIsolatedIn:
            return {kTavoSourceIsolatedInLine, signal.number};
        default:
            Raise(IMG_ERR_BADSIGNAL);
    }
}

int32_t CreatePulse(uint32_t timebase, uint32_t delay, uint32_t width, LineKey signal, uint32_t signalPolarity,
                    LineKey output, uint32_t outputPolarity, uint32_t mode, TavoPulseId* pulse) {
    RequirePointer(pulse);
    Require(timebase == kTavoTimebaseMicroseconds || timebase == kTavoTimebaseMilliseconds ||
                timebase == kTavoTimebaseScaledEncoder,
            IMG_ERR_BADTIMEBASE);
    Require(mode >= kTavoPulseTrain && mode <= kTavoPulseSingleRearm, IMG_ERR_BADVAL);
    Require(signalPolarity <= kTavoActiveLow && outputPolarity <= kTavoActiveLow, IMG_ERR_BADPOL);
    Require(signal.type != kTavoLineIsolatedOut, IMG_ERR_BADSIGNAL);
    Require(output.type == kTavoLineExternal || output.type == kTavoLineBus || output.type == kTavoLineIsolatedOut,
            IMG_ERR_BADLINE);
    const Guard guard(Lock());
    auto created = std::make_shared<Pulse>();
    created->timebase = timebase;
    created->delay = delay;
    created->width = width;
    created->signal = signal;
    created->signalPolarity = signalPolarity;
    created->output = output;
    created->outputPolarity = outputPolarity;
    created->mode = mode;
    *pulse = AddHandle(created);
    return 0;
}

}  // namespace

double NowMicroseconds() {
    using namespace std::chrono;
    return static_cast<double>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

void CheckLine(const BoardRow& row, LineKey line, LineUse use) {
    bool valid = false;
    switch (line.type) {
        case kTavoLineExternal:
            valid = line.number < row.externalLines;
            break;
        case kTavoLineBus:
            valid = line.number < row.busLines;
            break;
        case kTavoLineIsolatedIn:
            valid = use != LineUse::Output && line.number < row.isolatedInputs;
            break;
        case kTavoLineIsolatedOut:
            valid = (use == LineUse::Output || use == LineUse::Read) && line.number < row.isolatedOutputs;
            break;
        case kTavoLineStatus:
            valid = use == LineUse::Signal && line.number < kStatusSignals;
            break;
        case kTavoLineScaledEncoder:
            valid = use != LineUse::Output && line.number == 0 && row.encoder;
            break;
        case kTavoLineImmediate:
            valid = use == LineUse::Signal && line.number == 0;
            break;
        default:
            break;
    }
    Require(valid, IMG_ERR_BADLINE);
}

LineKey LineFromFirstForm(uint32_t id) {
    if (id < 4) return {kTavoLineExternal, id};
    if (id < 8) return {kTavoLineBus, id - kTavoSignalBus0};
    switch (id) {
        case kTavoSignalAcquisitionDone:
            return {kTavoLineStatus, kTavoStatusAcquisitionDone};
        case kTavoSignalFrameStart:
            return {kTavoLineStatus, kTavoStatusFrameStart};
        case kTavoSignalFrameDone:
            return {kTavoLineStatus, kTavoStatusFrameDone};
        case kTavoSignalBufferComplete:
            return {kTavoLineStatus, kTavoStatusBufferComplete};
        case kTavoSignalAcquisitionInProgress:
            return {kTavoLineStatus, kTavoStatusAcquisitionInProgress};
        case kTavoSignalImmediate:
            return {kTavoLineImmediate, 0};
        case kTavoSignalScaledEncoder:
            return {kTavoLineScaledEncoder, 0};
        default:
            break;
    }
    if (id >= kTavoSignalBus4 && id < kTavoSignalBus4 + 3) return {kTavoLineBus, id - kTavoSignalBus4 + 4};
    if (id >= kTavoSignalExternal4 && id < kTavoSignalExternal4 + 12)
        return {kTavoLineExternal, id - kTavoSignalExternal4 + 4};
    if (id >= kTavoSignalIsolatedIn0 && id < kTavoSignalIsolatedIn0 + 8)
        return {kTavoLineIsolatedIn, id - kTavoSignalIsolatedIn0};
    if (id >= kTavoSignalIsolatedOut0 && id < kTavoSignalIsolatedOut0 + 8)
        return {kTavoLineIsolatedOut, id - kTavoSignalIsolatedOut0};
    Raise(IMG_ERR_BADLINE);
}

uint32_t LineLevel(const Board& board, LineKey line) { return Level(board, line, 0); }

uint64_t Occurrences(const Board& board, const Session* session, LineKey signal, uint32_t polarity) {
    if (IsLine(signal)) {
        const auto& counts = polarity == kTavoActiveHigh ? board.rises : board.falls;
        const auto found = counts.find(signal);
        return found == counts.end() ? 0 : found->second;
    }
    if (signal.type != kTavoLineStatus || session == nullptr) return 0;
    switch (signal.number) {
        case kTavoStatusAcquisitionDone:
            return session->acquisitionDones;
        case kTavoStatusFrameStart:
            return session->frameStarts;
        case kTavoStatusFrameDone:
        case kTavoStatusBufferComplete:
            return session->frameDones;
        default:
            return session->acquisitionStarts;
    }
}

void RecordLevelChange(Board& board, LineKey line, uint32_t before, uint32_t after) {
    if (before == 0 && after == 1) ++board.rises[line];
    if (before == 1 && after == 0) ++board.falls[line];
    UpdatePulses(board);
}

void CancelWaits(Guard& guard, Session& session) {
    std::vector<std::shared_ptr<SignalWait>> waits = std::move(session.waits);
    session.waits.clear();
    for (const auto& wait : waits) wait->cancelled = true;
    Changed().notify_all();
    guard.unlock();
    for (const auto& wait : waits) {
        if (!wait->thread.joinable()) continue;
        if (wait->thread.get_id() == std::this_thread::get_id()) {
            wait->thread.detach();  // a callback cancelling its own wait: it ends when the callback returns
        } else {
            wait->thread.join();
        }
    }
    guard.lock();
}

void StopPulse(Pulse& pulse) {
    if (!pulse.running) return;
    pulse.running = false;
    auto& running = pulse.board->pulses;
    running.erase(std::remove(running.begin(), running.end(), &pulse), running.end());
    pulse.board.reset();
    pulse.session = 0;
}

void StopSessionPulses(Session& session) {
    for (Pulse* pulse : std::vector<Pulse*>(session.board->pulses)) {
        if (pulse->session == session.id) StopPulse(*pulse);
    }
}

}  // namespace tv

using tv::Guard;
using tv::LineKey;

extern "C" {

int32_t TV_CALL imgSessionTriggerConfigure(TavoSessionId session, uint32_t line, uint32_t polarity, uint32_t timeout,
                                           uint32_t action) {
    return tv::Export(__func__, [&] {
        return tv::TriggerConfigure(session, tv::LineFromFirstForm(line), polarity, timeout, action);
    });
}
int32_t TV_CALL imgSessionTriggerConfigure2(TavoSessionId session, uint32_t type, uint32_t number, uint32_t polarity,
                                            uint32_t timeout, uint32_t action) {
    return tv::Export(__func__, [&] {
        return tv::TriggerConfigure(session, {type, number}, polarity, timeout, action);
    });
}
int32_t TV_CALL imgSessionLineTrigSource(TavoSessionId session, uint32_t line, uint32_t polarity, uint32_t skip) {
    return tv::Export(__func__,
                      [&] { return tv::LineTrigSource(session, tv::LineFromFirstForm(line), polarity, skip); });
}
int32_t TV_CALL imgSessionLineTrigSource2(TavoSessionId session, uint32_t type, uint32_t number, uint32_t polarity,
                                          uint32_t skip) {
    return tv::Export(__func__, [&] { return tv::LineTrigSource(session, {type, number}, polarity, skip); });
}
int32_t TV_CALL imgSessionTriggerDrive(TavoSessionId session, uint32_t line, uint32_t polarity, uint32_t action) {
    return tv::Export(__func__,
                      [&] { return tv::TriggerDrive(session, tv::LineFromFirstForm(line), polarity, action); });
}
int32_t TV_CALL imgSessionTriggerDrive2(TavoSessionId session, uint32_t type, uint32_t number, uint32_t polarity,
                                        uint32_t action) {
    return tv::Export(__func__, [&] { return tv::TriggerDrive(session, {type, number}, polarity, action); });
}
int32_t TV_CALL imgSessionTriggerRoute(TavoSessionId session, uint32_t source, uint32_t destination) {
    return tv::Export(__func__, [&] {
        return tv::TriggerRoute(session, tv::LineFromFirstForm(source), tv::LineFromFirstForm(destination));
    });
}
int32_t TV_CALL imgSessionTriggerRoute2(TavoSessionId session, uint32_t sourceType, uint32_t sourceNumber,
                                        uint32_t destinationType, uint32_t destinationNumber) {
    return tv::Export(__func__, [&] {
        return tv::TriggerRoute(session, {sourceType, sourceNumber}, {destinationType, destinationNumber});
    });
}
int32_t TV_CALL imgSessionTriggerRead(TavoSessionId session, uint32_t line, uint32_t polarity, uint32_t* value) {
    return tv::Export(__func__, [&] { return tv::TriggerRead(session, tv::LineFromFirstForm(line), polarity, value); });
}
int32_t TV_CALL imgSessionTriggerRead2(TavoSessionId session, uint32_t type, uint32_t number, uint32_t polarity,
                                       uint32_t* value) {
    return tv::Export(__func__, [&] { return tv::TriggerRead(session, {type, number}, polarity, value); });
}
int32_t TV_CALL imgSessionTriggerClear(TavoSessionId sessionId) {
    return tv::Export(__func__, [&] {
        const Guard guard(tv::Lock());
        const auto session = tv::FindSession(sessionId);
        tv::Require(!session->acquiring, IMG_ERR_AIOP);
        tv::Board& board = *session->board;
        std::vector<std::pair<LineKey, uint32_t>> levels;
        for (const auto& [line, drive] : session->drives) levels.emplace_back(line, tv::LineLevel(board, line));
        session->triggers.clear();
        session->drives.clear();
        session->routes.clear();
        session->lineTrigger = tv::LineTrigger{};
        session->busLinesInUse = 0;
        for (const auto& [line, before] : levels)
            tv::RecordLevelChange(board, line, before, tv::LineLevel(board, line));
        tv::Changed().notify_all();
        return 0;
    });
}
int32_t TV_CALL imgSessionWaitSignal(TavoSessionId session, uint32_t signal, uint32_t polarity, uint32_t timeout) {
    return tv::Export(__func__,
                      [&] { return tv::WaitSignal(session, tv::LineFromFirstForm(signal), polarity, timeout); });
}
int32_t TV_CALL imgSessionWaitSignal2(TavoSessionId session, uint32_t type, uint32_t number, uint32_t polarity,
                                      uint32_t timeout) {
    return tv::Export(__func__, [&] { return tv::WaitSignal(session, {type, number}, polarity, timeout); });
}
int32_t TV_CALL imgSessionWaitSignalAsync(TavoSessionId session, uint32_t signal, uint32_t polarity,
                                          TavoSignalCallback callback, void* userData) {
    return tv::Export(__func__, [&] {
        const LineKey key = callback == nullptr ? LineKey{} : tv::LineFromFirstForm(signal);
        return tv::WaitSignalAsync(session, key, polarity, callback, nullptr, userData);
    });
}
int32_t TV_CALL imgSessionWaitSignalAsync2(TavoSessionId session, uint32_t type, uint32_t number, uint32_t polarity,
                                           TavoSignalCallback2 callback, void* userData) {
    return tv::Export(__func__, [&] {
        return tv::WaitSignalAsync(session, {type, number}, polarity, nullptr, callback, userData);
    });
}

int32_t TV_CALL imgIsSyncBusLine(uint32_t line, uint32_t* isBusLine) {
    return tv::Export(__func__, [&] {
        tv::RequirePointer(isBusLine);
        *isBusLine = tv::LineFromFirstForm(line).type == kTavoLineBus ? 1 : 0;
        return 0;
    });
}
int32_t TV_CALL imgMapSignalLineRktoTavo(uint32_t kind, uint32_t number, uint32_t* line) {
    return tv::Export(__func__, [&] {
        tv::RequirePointer(line);
        *line = tv::FirstFormId(tv::LineFromModule(kind, number));
        return 0;
    });
}
int32_t TV_CALL imgMapSignalLineTavotoRk(uint32_t line, uint32_t* number, uint32_t* kind) {
    return tv::Export(__func__, [&] {
        tv::RequirePointer(number);
        tv::RequirePointer(kind);
        const LineKey key = tv::LineFromFirstForm(line);
        tv::Require(key.type <= kTavoLineIsolatedOut, IMG_ERR_BADLINE);
        *number = key.number;
        *kind = key.type;  // the kinds are numbered as the line types
        return 0;
    });
}
int32_t TV_CALL imgMapSignalSourceRktoTavo(uint32_t source, uint32_t line, uint32_t* signal) {
    return tv::Export(__func__, [&] {
        tv::RequirePointer(signal);
        *signal = tv::FirstFormId(tv::SignalFromModule(source, line));
        return 0;
    });
}
int32_t TV_CALL imgMapSignalSourceTavotoRk(uint32_t signal, uint32_t* line, uint32_t* source) {
    return tv::Export(__func__, [&] {
        tv::RequirePointer(line);
        tv::RequirePointer(source);
        const auto [s, l] = tv::SignalToModule(tv::LineFromFirstForm(signal));
        *source = s;
        *line = l;
        return 0;
    });
}
int32_t TV_CALL imgMapNewSignalSourceRktoTavo(uint32_t source, uint32_t line, uint32_t* type, uint32_t* number) {
    return tv::Export(__func__, [&] {
        tv::RequirePointer(type);
        tv::RequirePointer(number);
        const LineKey key = tv::SignalFromModule(source, line);
        *type = key.type;
        *number = key.number;
        return 0;
    });
}
int32_t TV_CALL imgMapNewSignalSourceTavotoRk(uint32_t type, uint32_t number, uint32_t* line, uint32_t* source) {
    return tv::Export(__func__, [&] {
        tv::RequirePointer(line);
        tv::RequirePointer(source);
        const auto [s, l] = tv::SignalToModule(LineKey{type, number});
        *source = s;
        *line = l;
        return 0;
    });
}

int32_t TV_CALL imgPulseRate(double delay, double width, uint32_t* delayTicks, uint32_t* widthTicks,
                             uint32_t* timebase) {
    return tv::Export(__func__, [&] {
        tv::RequirePointer(delayTicks);
        tv::RequirePointer(widthTicks);
        tv::RequirePointer(timebase);
        tv::Require(std::isfinite(delay) && std::isfinite(width) && delay >= 0 && width >= 0, IMG_ERR_BADPULSE);
        constexpr double kLargest = 4294967295.0;
        for (const auto& [base, perSecond] :
             {std::pair{kTavoTimebaseMicroseconds, 1e6}, std::pair{kTavoTimebaseMilliseconds, 1e3}}) {
            const double d = std::round(delay * perSecond), w = std::round(width * perSecond);
            if (d <= kLargest && w <= kLargest) {
                *delayTicks = static_cast<uint32_t>(d);
                *widthTicks = static_cast<uint32_t>(w);
                *timebase = static_cast<uint32_t>(base);
                return 0;
            }
        }
        tv::Raise(IMG_ERR_BADPULSE);
    });
}
int32_t TV_CALL imgPulseCreate(uint32_t timebase, uint32_t delay, uint32_t width, uint32_t signal,
                               uint32_t signalPolarity, uint32_t output, uint32_t outputPolarity, uint32_t mode,
                               TavoPulseId* pulse) {
    return tv::Export(__func__, [&] {
        return tv::CreatePulse(timebase, delay, width, tv::LineFromFirstForm(signal), signalPolarity,
                               tv::LineFromFirstForm(output), outputPolarity, mode, pulse);
    });
}
int32_t TV_CALL imgPulseCreate2(uint32_t timebase, uint32_t delay, uint32_t width, uint32_t signalType,
                                uint32_t signalNumber, uint32_t signalPolarity, uint32_t outputType,
                                uint32_t outputNumber, uint32_t outputPolarity, uint32_t mode, TavoPulseId* pulse) {
    return tv::Export(__func__, [&] {
        return tv::CreatePulse(timebase, delay, width, {signalType, signalNumber}, signalPolarity,
                               {outputType, outputNumber}, outputPolarity, mode, pulse);
    });
}
int32_t TV_CALL imgPulseStart(TavoPulseId pulseId, TavoSessionId sessionId) {
    return tv::Export(__func__, [&] {
        const Guard guard(tv::Lock());
        const auto pulse = tv::Find<tv::Pulse>(pulseId, tv::Kind::Pulse);
        const auto session = tv::FindSession(sessionId);
        tv::Require(!pulse->running, IMG_ERR_PULSERUN);
        tv::Board& board = *session->board;
        tv::CheckLine(board.row, pulse->signal, tv::LineUse::Signal);
        tv::CheckLine(board.row, pulse->output, tv::LineUse::Output);
        tv::Require(pulse->timebase != kTavoTimebaseScaledEncoder || board.row.encoder, IMG_ERR_BOARDATTR);
        const uint32_t before = tv::LineLevel(board, pulse->output);
        pulse->running = true;
        pulse->session = sessionId;
        pulse->board = session->board;
        pulse->triggered = pulse->signal.type == kTavoLineImmediate;
        pulse->triggerAt = pulse->timebase == kTavoTimebaseScaledEncoder ? static_cast<double>(tv::ScaledCount(board))
                                                                         : tv::NowMicroseconds();
        pulse->triggerBaseline = tv::Occurrences(board, session.get(), pulse->signal, pulse->signalPolarity);
        board.pulses.push_back(pulse.get());
        tv::RecordLevelChange(board, pulse->output, before, tv::LineLevel(board, pulse->output));
        tv::Changed().notify_all();
        return 0;
    });
}
int32_t TV_CALL imgPulseStop(TavoPulseId pulseId) {
    return tv::Export(__func__, [&] {
        const Guard guard(tv::Lock());
        tv::StopPulse(*tv::Find<tv::Pulse>(pulseId, tv::Kind::Pulse));
        tv::Changed().notify_all();
        return 0;
    });
}
int32_t TV_CALL imgPulseDispose(TavoPulseId pulseId) {
    return tv::Export(__func__, [&] {
        const Guard guard(tv::Lock());
        tv::StopPulse(*tv::Find<tv::Pulse>(pulseId, tv::Kind::Pulse));
        tv::RemoveHandle(pulseId);
        tv::Changed().notify_all();
        return 0;
    });
}

int32_t TV_CALL imgEncoderResetPosition(TavoSessionId sessionId) {
    return tv::Export(__func__, [&] {
        const Guard guard(tv::Lock());
        const auto session = tv::FindSession(sessionId);
        tv::Board& board = *session->board;
        tv::Require(!board.row.device5101, IMG_ERR_DEVICEATTR);
        tv::Require(board.row.encoder, IMG_ERR_BOARDATTR);
        tv::MoveEncoder(board, -board.encoderPosition);
        tv::Changed().notify_all();
        return 0;
    });
}

int32_t TV_CALL hvtavouSimSetLine(const char* board, uint32_t type, uint32_t number, uint32_t level) {
    return tv::Export(__func__, [&] {
        tv::Require(level <= 1, IMG_ERR_BADVAL);
        tv::Require(type == kTavoLineExternal || type == kTavoLineBus || type == kTavoLineIsolatedIn, IMG_ERR_BADLINE);
        const Guard guard(tv::Lock());
        const auto found = tv::FindBoard(board);
        const LineKey line{type, number};
        tv::CheckLine(found->row, line, tv::LineUse::Input);
        const uint32_t before = tv::LineLevel(*found, line);
        found->outsideLevels[line] = level;
        tv::RecordLevelChange(*found, line, before, tv::LineLevel(*found, line));
        tv::Changed().notify_all();
        return 0;
    });
}

int32_t TV_CALL hvtavouSimTurnEncoder(const char* board, int32_t counts) {
    return tv::Export(__func__, [&] {
        const Guard guard(tv::Lock());
        const auto found = tv::FindBoard(board);
        tv::Require(found->row.encoder, IMG_ERR_BOARDATTR);
        // Inverting one phase's polarity reverses the direction the encoder counts in.
        int64_t direction = 1;
        for (const tv::Session* session : found->sessions) {
            const bool a = tv::Setting(session->settings, kTavoAttrEncoderPhaseAPolarity) != 0;
            const bool b = tv::Setting(session->settings, kTavoAttrEncoderPhaseBPolarity) != 0;
            direction = a != b ? -1 : 1;
            break;
        }
        tv::MoveEncoder(*found, direction * counts);
        tv::Changed().notify_all();
        return 0;
    });
}

}  // extern "C"
