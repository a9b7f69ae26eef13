/*
 * Carries one run from its options to its exit status. Prepare sets up what can fail before an
 * engine exists, Begin attaches recorder, players and limits to the live engine, AfterFrame counts
 * frames and decides whether the loop goes on, and Finish undoes all of it and prints the report.
 * Figures gathers the numbers from FrameStats, the game clock and the counters AfterFrame keeps,
 * and FormatReport turns them into text. Much of the state touched here (device overrides, event
 * log, frame statistics) is process-wide, so Finish has to run, and must do so while the engine
 * passed to Begin still lives.
 */
#include "app/RunSession.h"

#include <sys/resource.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/HeapCount.h"
#include "game/GameController.h"
#include "game/autoplay/AdPilot.h"
#include "game/autoplay/MenuPilot.h"
#include "game/autoplay/RunPilot.h"
#include "platform/core/Engine.h"
#include "platform/core/EventLog.h"
#include "platform/core/FrameStats.h"
#include "platform/core/Input.h"
#include "platform/services/Device.h"
#include "platform/services/Profile.h"
#include "platform/services/audio/Audio.h"

namespace lr {
namespace {

// Taken while the program's statics are made, just before main: the nearest the program can see of its start.
const std::chrono::steady_clock::time_point processStart = std::chrono::steady_clock::now();

// The steady part of a run starts once the intro, the first patches and the pools are well behind.
constexpr double kSteadyAfterGameSeconds = 10.0;

// `out` already holds the opening brace, so a size above 1 means an earlier field needs a comma
// after it. NaN and infinity become null as well, because JSON has no way to write them. Keys go
// in unescaped and must be plain text.
void AppendField(std::string& out, const char* key, const std::optional<double>& value, const char* format) {
    out += out.size() > 1 ? ",\"" : "\"";
    out += key;
    out += "\":";
    if (!value || !std::isfinite(*value)) {
        out += "null";
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, format, *value);
    out += text;
}

}  // namespace

std::string FormatReport(const RunReport& r) {
    std::string out = "{";
    AppendField(out, "frames", static_cast<double>(r.frames), "%.0f");
    AppendField(out, "game_seconds", r.gameSeconds, "%.3f");
    AppendField(out, "sim_us_p50", r.simP50, "%.1f");
    AppendField(out, "sim_us_p99", r.simP99, "%.1f");
    AppendField(out, "pilot_us_p50", r.pilotP50, "%.1f");
    AppendField(out, "pilot_us_p99", r.pilotP99, "%.1f");
    AppendField(out, "render_us_p50", r.renderP50, "%.1f");
    AppendField(out, "render_us_p99", r.renderP99, "%.1f");
    AppendField(out, "draw_calls", r.drawCalls, "%.1f");
    AppendField(out, "peak_rss_mb", r.peakRssMB, "%.1f");
    AppendField(out, "allocs_per_frame", r.allocsPerFrame, "%.3f");
    AppendField(out, "startup_ms", r.startupMs, "%.1f");
    AppendField(out, "score", r.score ? std::optional<double>(static_cast<double>(*r.score)) : std::nullopt, "%.0f");
    out += "}";
    return out;
}

RunSession::RunSession(Options options) : opts(std::move(options)) {}

// A fallback for early exits. After Begin, the owner of the engine must call Finish itself before
// destroying it; the repeated call here then does nothing.
RunSession::~RunSession() { Finish(); }

bool RunSession::Prepare(std::string& error) {
    // Zero or less leaves the real memory size in place. The overrides last until Finish clears
    // them.
    if (opts.deviceMemoryMB > 0) Device::OverrideSystemMemoryMB(opts.deviceMemoryMB);
    if (!opts.deviceModel.empty()) Device::OverrideModel(opts.deviceModel);
    if (opts.offline) Device::SimulateOffline(true);
    if (!opts.replay.empty()) {
        script = LoadReplay(opts.replay, error);
        if (!script) return false;
    }
    if (!opts.events.empty() && !EventLog::Open(opts.events, error)) return false;
    if (!opts.audioOut.empty() && !audioOut.Open(opts.audioOut, error)) return false;
    return true;
}

void RunSession::Begin(Engine& owner, InputFeed& feed, glm::vec2 screen) {
    engine = &owner;
    if (audioOut.IsOpen()) {
        // The service keeps a pointer to a member of this session, so Finish detaches it before
        // closing the file.
        if (AudioService* audio = AudioService::Current()) audio->SetRecorder(&audioOut);
    }
    for (const Options::Pref& pref : opts.prefs) {
        switch (pref.kind) {
            case Options::Pref::Kind::Int: Profile::SetInt(pref.key, pref.i); break;
            case Options::Pref::Kind::Float: Profile::SetFloat(pref.key, pref.f); break;
            case Options::Pref::Kind::String: Profile::SetString(pref.key, pref.s); break;
        }
    }
    if (script) replay = std::make_unique<ReplayPlayer>(owner, feed, std::move(*script), screen);
    // Moving the actions out leaves the optional engaged, so it is emptied explicitly.
    script.reset();
    if (opts.autoplay) {
        // Three players: the menu pilot takes the screens (privacy, play, revive, play again, the shop, now and
        // then an advert), the run pilot plays each run and the advert pilot watches the adverts and closes them.
        MenuPilot::AddTo(owner, screen);
        pilot = std::make_unique<RunPilot>(owner, feed);
        adPilot = std::make_unique<AdPilot>(owner);
        pilot->runSeconds = opts.autoplayRunSeconds;
    }
    // With a known length, a run shorter than the usual warm-up still gets a steady part: its second half.
    int64_t expected = opts.frames;
    // Example: 4 s at 0.02 s a frame is 200 frames; with a frame limit of 150 the smaller wins,
    // and the steady part may start at frame 75. A negative `expected` means no known length,
    // which leaves only the game-time threshold.
    if (opts.headless && opts.frameTime > 0.0) {
        const auto bySeconds = static_cast<int64_t>(std::ceil(opts.seconds / opts.frameTime));
        expected = expected < 0 ? bySeconds : std::min(expected, bySeconds);
    }
    steadyStartAt = expected > 0 ? expected / 2 : -1;
    frameLimit = FrameLimit(opts);
}

bool RunSession::AfterFrame(double frameMicroseconds) {
    FrameStats::EndFrame(frameMicroseconds);
    ++framesRun;
    if (!startupMs) {
        startupMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - processStart).count();
    }
    // Whichever comes first, game time or half the expected frames, sets the baseline, and only
    // once. `framesRun` already includes this frame, so the allocations counted later belong to
    // the frames after it.
    if (steadyFrame < 0 && (Time::Now() >= kSteadyAfterGameSeconds ||
                            (steadyStartAt >= 0 && static_cast<int64_t>(framesRun) >= steadyStartAt))) {
        steadyFrame = static_cast<int64_t>(framesRun);
        steadyAllocations = HeapAllocations();
    }
    // --autostart presses play past the menus once the game scene's controller has had its first frame, unless a
    // play-again reload starts the run anyway.
    if (opts.autostart && GameController::manager && !GameController::manager->onlyOnce &&
        !GameController::isPlayAgain) {
        // The first pass only arms the start; StartGame follows one AfterFrame later, if the
        // conditions still hold.
        if (startPending) {
            startPending = false;
            GameController::manager->StartGame();
        } else {
            startPending = true;
        }
    }
    if (EventLog::Failed() && !eventLogFailureSaid) {
        eventLogFailureSaid = true;
        NoteWriteFailure(EventLog::WriteError());
    }
    // The limits are tested last, so the final frame is still counted and measured.
    if (engine && engine->QuitRequested()) return false;
    if (frameLimit >= 0 && static_cast<int64_t>(framesRun) >= frameLimit) return false;
    return true;
}

void RunSession::NoteWriteFailure(const std::string& message) {
    writeFailed = true;
    std::fprintf(stderr, "lanerunner: %s\n", message.c_str());
}

RunReport RunSession::Figures() const {
    RunReport r;
    r.frames = framesRun;
    r.gameSeconds = Time::Now();
    r.simP50 = FrameStats::SimulationPercentile(50.0);
    r.simP99 = FrameStats::SimulationPercentile(99.0);
    r.pilotP50 = FrameStats::PilotPercentile(50.0);
    r.pilotP99 = FrameStats::PilotPercentile(99.0);
    r.renderP50 = FrameStats::RenderPercentile(50.0);
    r.renderP99 = FrameStats::RenderPercentile(99.0);
    r.drawCalls = FrameStats::DrawCallsPerFrame();
    rusage usage{};
    // Linux gives ru_maxrss in kilobytes: 204800 becomes 200.0. If the call fails the figure stays
    // 0 rather than null.
    if (getrusage(RUSAGE_SELF, &usage) == 0) r.peakRssMB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    // Needs at least one frame past the baseline, which also rules out dividing by zero. With the
    // baseline at frame 75, 1500 allocations by frame 150 give 20 a frame.
    if (steadyFrame >= 0 && static_cast<int64_t>(framesRun) > steadyFrame) {
        r.allocsPerFrame = static_cast<double>(HeapAllocations() - steadyAllocations) /
                           static_cast<double>(static_cast<int64_t>(framesRun) - steadyFrame);
    }
    r.startupMs = startupMs;
    // Truncated here because "%.0f" would round: 99.7 is reported as 99, not 100.
    if (GameController::manager) r.score = static_cast<int64_t>(std::trunc(GameController::manager->Score));
    return r;
}

bool RunSession::Finish() {
    // Later calls only repeat the result, so several owners may call this.
    if (finished) return !writeFailed;
    finished = true;
    if (audioOut.IsOpen()) {
        if (AudioService* audio = AudioService::Current()) audio->SetRecorder(nullptr);
        std::string error;
        if (!audioOut.Close(error)) NoteWriteFailure(error);
    }
    if (opts.report) {
        const std::string line = FormatReport(Figures());
        // Cleared so that an old error is not blamed on this write; EIO stands in when the stream
        // failed without setting errno. The ferror test also catches earlier failed output that a
        // successful flush would hide.
        errno = 0;
        std::printf("%s\n", line.c_str());
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            NoteWriteFailure(std::string("cannot write the run report to standard output: ") +
                             std::strerror(errno != 0 ? errno : EIO));
        }
    }
    replay.reset();
    pilot.reset();
    adPilot.reset();
    std::string error;
    // A log failure already reported by AfterFrame is not said twice; `writeFailed` is set from
    // then on.
    if (!EventLog::Close(&error) && !eventLogFailureSaid) NoteWriteFailure(error);
    Device::ClearOverrides();
    return !writeFailed;
}

}  // namespace lr
