#pragma once
// The built-in player of a run: the attract mode in the window, and the player of soak runs and benchmarks. It
// plays only through the input service, with the keys a player would press (Left, Right, Up, Down), and reads
// what a player sees: the obstacles ahead in the scene (their colliders, tags and lanes, and how fast a vehicle
// comes on) and the runner's own state (lane, height, jump and roll).
//
// Each frame it looks 6 s ahead and marks, lane by lane, the moments the runner would meet each thing there:
// standing trains and other walls (a roof for a runner up on the roofs, a wall for one on the track), oncoming
// vehicles, ramps (which lift a runner onto the roofs), and bushes and barriers. A small search over those
// moments, with the runner on the track or up on the roofs, then finds the sequence of stays and one-lane moves
// that keeps it alive longest with the fewest and earliest moves, and the pilot presses its first key. A lane
// change on the track never goes into a lane beside a train, ramp, barrier or bush; up on the roofs it steps from
// roof to roof. On the track it jumps low things (bushes, low barriers) and rolls under high barriers just before
// it meets them.
//
// It collects what it can on the way: coins and power-up pickups ahead are worth a little to a plan, never as much
// as one moment of staying alive, so it steers into a row of coins or onto a pickup only when that is safe. On
// the jet pack it plans with the flight's speed (three times the game's; nothing up there can hit it). Now and then
// it spends a hoverboard from the stock with a double tap: when every plan dies within its sight, or once a run
// after a minute of live play. On the jet pack it holds its lane until the flight's last moments and then picks
// the lane to come down in, where barriers and bushes count as walls (there is no jumping or rolling them from
// the air).
//
// On the tutorial track a lesson holds the runner until its move comes: the pilot then presses the key of the
// move the lesson waits for, as a player following the hint would.
//
// A run of the pilot's has a length: after `runSeconds` of live game time in one run (revives included) it stops
// dodging and heads for the nearest wall or vehicle, and the run ends there, so a long autoplay goes through whole
// runs one after another (the menu pilot revives, declines and plays again). The clock starts again with each new
// run; the tutorial run has no length, the pilot plays it to its end.
//
// An engine service: it decides at the end of a frame and its keys reach the next frame, as a player's would.
// Deciding never allocates and draws nothing from the game's random source.

#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

#include "input/PlayerControls.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"

namespace lr {

class Character;
class Collider;
class GameObject;
struct Bounds;

class RunPilot final : public EngineService {
public:
    // Adds itself to `engine`'s services (after the input feed) and removes itself when destroyed.
    RunPilot(Engine& engine, InputFeed& feed);
    ~RunPilot() override;
    RunPilot(const RunPilot&) = delete;
    RunPilot& operator=(const RunPilot&) = delete;

    void EndFrame() override;

    // Live game seconds of a run after which the pilot lets go of the controls; 0: it plays on for ever.
    double runSeconds = 0.0;
    // Live game seconds of the current run so far, and whether the pilot has let go in it.
    double RunClock() const { return runClock; }
    bool LetGo() const { return runSeconds > 0.0 && runClock >= runSeconds; }

    static constexpr int kSteps = 120;  // moments looked at ahead
    static constexpr float kStepSeconds = 0.05f;
    static constexpr float kNever = 1e9f;

    // What the pilot saw in one lane at its last decision; bit s is moment s (s × kStepSeconds from now).
    struct LaneView {
        std::bitset<kSteps> solid;      // a standing wall low enough to run on: a roof up top, a wall on the track
        std::bitset<kSteps> tall;       // a standing wall too tall to run on
        std::bitset<kSteps> moving;     // an oncoming vehicle
        std::bitset<kSteps> ramp;       // on a ramp up to the roofs
        std::bitset<kSteps> enter;      // the lane cannot be entered from beside on the track
        std::bitset<kSteps> coins;      // a coin to collect on the track
        std::bitset<kSteps> roofCoins;  // a coin up on the roofs
        std::bitset<kSteps> pickup;     // a power-up pickup, on the track
        float low = kNever;             // seconds until the next thing to jump
        float high = kNever;            // seconds until the next thing to roll under
    };
    const std::array<LaneView, 3>& Lanes() const { return lanes; }

private:
    void Look(const Character& runner);
    // The lane (0 left, 1 middle, 2 right) the best plan from `current` moves to first; `current` to stay.
    // `up`: the runner is up on the roofs.
    int Plan(int current, bool up);
    // A coin or a pickup ahead, marked in its lane.
    void See(const GameObject& object, const Bounds& b, float z, float speed);
    // Past the run length: the neighbouring lane toward the lane where a wall or a vehicle comes first on the
    // track, or `current` when its own comes first (or nothing comes).
    int NearestEnd(int current) const;
    // Presses the player's first key for `action` (released in the next frame).
    void Press(ControlAction action);
    // Whether to spend a hoverboard now: a stock, nothing running or waiting on the track, and the plan trapped or
    // the run's minute gone by.
    bool WantsBoard(const Character& runner) const;
    // Taps twice at a place of the screen where no control is, a frame for each touch and each lift.
    void DoubleTapStep();
    // Game seconds left of the jet flight by its bar.
    static float JetSecondsLeft();

    Engine& engine;
    InputFeed& feed;
    std::vector<Collider*> seen;  // the overlap query's result, reused
    std::array<LaneView, 3> lanes{};
    Key held = Key::Count;      // the key pressed last frame, released this frame
    float laneCooldown = 0.0f;  // game seconds until the next lane change may be pressed
    int framesToLook = 0;       // frames until the scene is read again
    static constexpr int kFramesPerLook = 3;
    float groundY = 0.0f;     // height of the surface the runner last ran on (the track, a roof)
    double runClock = 0.0;    // live game seconds of the current run
    float planValue = 0.0f;   // what the last plan was worth; below kSteps it dies within sight
    int tapStep = 0;          // the double tap under way: touches and lifts still to come
    bool boardSpent = false;  // a hoverboard was spent in this run
    bool flying = false;      // on the jet pack, or coming down from it
};

}  // namespace lr
