#pragma once
// Frame timings of the process, for the run report: how long the simulation took in each frame, what the renderer
// recorded for each frame it drew (its time and its draw calls), and what a built-in player (an autoplay deciding
// its next key) took.
//
// The app loop closes every engine frame with EndFrame(its wall time); a renderer calls RecordRender once for each
// frame it draws, while that frame runs, and a built-in player calls RecordPilot (or holds a PilotScope) around
// its own work. The simulation's share of a frame, the game's own frame, is the frame's time minus what the
// renderer and the built-in player recorded in it. Percentiles come from fixed histograms with bins 1% wide, so
// recording never allocates and a long run costs the same memory as a short one.
//
// One table for each engine (an engine extension): a run's figures are its engine's, and a new engine, like the
// next test's, starts empty. With no engine nothing is recorded and every figure reads as nothing. Only the main
// thread records. Units: microseconds.

#include <chrono>
#include <cstdint>
#include <optional>

namespace lr {

class FrameStats {
public:
    // The renderer's part of the current frame. May be called more than once a frame (it adds up).
    static void RecordRender(double microseconds, int drawCalls);
    // A built-in player's part of the current frame: work a real player's game would not do. Adds up like the
    // renderer's.
    static void RecordPilot(double microseconds);
    // Closes a frame that took `frameMicroseconds` of wall time in all.
    static void EndFrame(double frameMicroseconds);
    // Forgets everything recorded so far in the current engine.
    static void Reset();

    static uint64_t Frames();
    static uint64_t RenderedFrames();
    // The p-th percentile (0 < p ≤ 100) of the simulation's time per frame; nothing before the first frame.
    static std::optional<double> SimulationPercentile(double p);
    // The same over rendered frames; nothing when nothing was rendered.
    static std::optional<double> RenderPercentile(double p);
    // The same over the frames a built-in player recorded in; nothing when none did.
    static std::optional<double> PilotPercentile(double p);
    // Draw calls per rendered frame, on average; nothing when nothing was rendered.
    static std::optional<double> DrawCallsPerFrame();

    // Times its own life and records it as the built-in player's (nothing without an engine).
    class PilotScope {
    public:
        PilotScope() : start(std::chrono::steady_clock::now()) {}
        ~PilotScope() {
            RecordPilot(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
        PilotScope(const PilotScope&) = delete;
        PilotScope& operator=(const PilotScope&) = delete;

    private:
        std::chrono::steady_clock::time_point start;
    };
};

}  // namespace lr
