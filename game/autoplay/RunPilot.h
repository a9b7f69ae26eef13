#pragma once
// The built-in player of a run: the attract mode in the window, and the player of soak runs and benchmarks. It
// plays only through the input service, with the keys a player would press (Left, Right, Up, Down), and reads
// what a player sees: the obstacles ahead in the scene (their colliders, tags and lanes, and how fast a vehicle
// comes on) and the runner's own state (lane, height, jump and roll).
//
// Each frame it looks 6 s ahead. For every lane it marks the moments the runner would be inside a wall (a train,
// a bus, anything too tall to jump and too low to roll under), a vehicle's wall moving toward it as it drives;
// a wall that a ramp leads onto is a roof, passable for a runner already in that lane. It then picks, by a
// small search over those moments, the sequence of stays and one-lane moves that keeps the runner out of every
// wall longest with the fewest moves, and presses the first key of it. A lane change only goes through lanes
// clear beside the runner for the whole move, and never into a lane at a barrier, bush or ramp. In its lane it
// jumps low things (bushes, low barriers) and rolls under high barriers just before it meets them.
//
// An engine service: it decides at the end of a frame and its keys reach the next frame, as a player's would.
// Deciding never allocates.

#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

#include "platform/Engine.h"
#include "platform/Input.h"

namespace lr {

class Character;
class Collider;

class RunPilot final : public EngineService {
public:
    // Adds itself to `engine`'s services (after the input feed) and removes itself when destroyed.
    RunPilot(Engine& engine, InputFeed& feed);
    ~RunPilot() override;
    RunPilot(const RunPilot&) = delete;
    RunPilot& operator=(const RunPilot&) = delete;

    void EndFrame() override;

    static constexpr int kSteps = 120;         // moments looked at ahead
    static constexpr float kStepSeconds = 0.05f;
    static constexpr float kNever = 1e9f;

    // What the pilot saw in one lane at its last decision.
    struct LaneView {
        std::bitset<kSteps> wall;   // moment s: inside a wall, for a runner staying in the lane
        std::bitset<kSteps> enter;  // moment s: the lane cannot be entered or crossed
        float low = kNever;  // seconds until the next thing to jump
        float high = kNever; // seconds until the next thing to roll under
    };
    const std::array<LaneView, 3>& Lanes() const { return lanes; }

private:
    void Look(const Character& runner);
    // The lane (0 left, 1 middle, 2 right) the best plan from `current` moves to first; `current` to stay.
    int Plan(int current) const;
    void Press(Key key);

    Engine& engine;
    InputFeed& feed;
    std::vector<Collider*> seen;  // the overlap query's result, reused
    std::array<LaneView, 3> lanes{};
    Key held = Key::Count;      // the key pressed last frame, released this frame
    float laneCooldown = 0.0f;  // game seconds until the next lane change may be pressed
};

}  // namespace lr
