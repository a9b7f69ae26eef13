#pragma once
// Game time and real time. Part of the engine context: the engine advances it once per frame.
//
// Game time is real frame time, clamped to kMaxFrameTime, times the time scale; at scale 0 it stands still.
// Real time is wall-clock time (in the headless driver, the fixed frame time), unaffected by the scale.

#include <cstdint>

namespace lr {

class Time {
public:
    static constexpr float kPhysicsStep = 0.02f;         // seconds of game time per physics step
    static constexpr float kMaxFrameTime = 1.0f / 3.0f;  // longest frame the game is told about, seconds

    // Seconds of game time of this frame; inside a physics hook, the physics step.
    static float Delta() { return inPhysicsStep ? kPhysicsStep : delta; }
    // Seconds of this frame unaffected by the time scale (clamped like Delta).
    static float UnscaledDelta() { return unscaledDelta; }
    // Game seconds since the engine started.
    static double Now() { return now; }
    // Real seconds since the engine started.
    static double RealNow() { return realNow; }
    static float Scale() { return scale; }
    // Negative scales are taken as 0.
    static void SetScale(float value) { scale = value > 0.0f ? value : 0.0f; }
    // Frames begun since the engine started (1 during the first frame).
    static uint64_t FrameCount() { return frameCount; }
    static bool InPhysicsStep() { return inPhysicsStep; }

private:
    friend class Engine;
    static void Reset();

    static float delta;
    static float unscaledDelta;
    static double now;
    static double realNow;
    static float scale;
    static uint64_t frameCount;
    static bool inPhysicsStep;
};

}  // namespace lr
