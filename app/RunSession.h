#pragma once
// What the command line adds to a run, the same in the window and headless: the simulated device, the event log,
// profile values written before the game starts, a replay or the built-in players, the automatic start past the
// menus, the frame and time limits, and the run report printed at exit.
//
// The app loop calls Prepare before it makes the engine, Begin once the engine, its input service and the profile
// exist (before the first scene loads), AfterFrame after every engine frame with that frame's wall time, and
// Finish at exit.
//
// Files the run writes (the event log, the report, a screenshot, recorded sound) must be written whole: a write
// that fails is said in one line on the error stream as soon as it is seen (NoteWriteFailure), the run goes on,
// and Finish returns false so that the program exits with status 1.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "app/Options.h"
#include "app/Replay.h"
#include "platform/services/audio/WavWriter.h"

namespace lr {

class Engine;
class InputFeed;
class RunPilot;
class AdPilot;

// The figures of the run report.
struct RunReport {
    uint64_t frames = 0;
    double gameSeconds = 0.0;
    std::optional<double> simP50, simP99;        // microseconds: the game's own frame, less drawing and pilots
    std::optional<double> pilotP50, pilotP99;    // microseconds; none when no built-in player ran
    std::optional<double> renderP50, renderP99;  // microseconds; none when nothing was rendered
    std::optional<double> drawCalls;             // per rendered frame
    double peakRssMB = 0.0;
    std::optional<double> allocsPerFrame;  // over the steady part of the run
    std::optional<double> startupMs;
    std::optional<int64_t> score;  // none without a run controller
};

// One JSON object on one line, keys in a fixed order, null for figures that do not exist.
std::string FormatReport(const RunReport& report);

class RunSession {
public:
    explicit RunSession(Options options);
    ~RunSession();
    RunSession(const RunSession&) = delete;
    RunSession& operator=(const RunSession&) = delete;

    // Device overrides, the event log, the replay script, the sound file. False with `error` set when something
    // cannot be had.
    bool Prepare(std::string& error);
    // `screen`: the window's (or offscreen picture's) size in pixels.
    void Begin(Engine& engine, InputFeed& feed, glm::vec2 screen);
    // Returns whether the run goes on (false: a frame or time limit reached, or the game asked to quit).
    bool AfterFrame(double frameMicroseconds);
    // Prints the report when asked for, closes the log and the sound file, drops the services Begin added. False
    // when a file of the run could not be written (each failure already said).
    bool Finish();

    // Says "lanerunner: <message>" on the error stream and makes Finish return false.
    void NoteWriteFailure(const std::string& message);
    bool WriteFailed() const { return writeFailed; }

    const Options& options() const { return opts; }
    RunReport Figures() const;

private:
    Options opts;
    Engine* engine = nullptr;
    std::optional<std::vector<ReplayAction>> script;
    std::unique_ptr<ReplayPlayer> replay;
    std::unique_ptr<RunPilot> pilot;
    std::unique_ptr<AdPilot> adPilot;
    WavWriter audioOut;
    uint64_t framesRun = 0;
    int64_t frameLimit = -1;   // FrameLimit(opts): -1 none
    int64_t steadyFrame = -1;  // the frame the steady part starts at
    uint64_t steadyAllocations = 0;
    int64_t steadyStartAt = 0;
    std::optional<double> startupMs;
    bool startPending = false;
    bool finished = false;
    bool writeFailed = false;
    bool eventLogFailureSaid = false;
};

}  // namespace lr
